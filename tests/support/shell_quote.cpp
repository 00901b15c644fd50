/*
 * Single-quotes a string, ending and reopening the quotes around each apostrophe.
 */
#include "shell_quote.h"

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
