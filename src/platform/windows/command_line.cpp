#include "command_line.h"

namespace {

bool blank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> split_command_line(std::wstring_view line) {
  size_t pos = 0;
  if (pos < line.size() && line[pos] == L'"') {
    size_t close = line.find(L'"', 1);
    pos = close == std::wstring_view::npos ? line.size() : close + 1;
  }
  while (pos < line.size() && !blank(line[pos])) ++pos;

  std::vector<std::wstring> arguments;
  for (;;) {
    while (pos < line.size() && blank(line[pos])) ++pos;
    if (pos == line.size()) return arguments;
    std::wstring argument;
    bool quoted = false;
    while (pos < line.size() && (quoted || !blank(line[pos]))) {
      size_t backslashes = 0;
      while (pos < line.size() && line[pos] == L'\\') ++backslashes, ++pos;
      if (pos < line.size() && line[pos] == L'"') {
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 && (pos + 1 == line.size() || blank(line[pos + 1]))) {
          argument += L'\\';
          quoted = false;
        } else if (backslashes % 2) {
          argument += L'"';
        } else if (quoted && pos + 1 < line.size() && line[pos + 1] == L'"') {
          argument += L'"';
          ++pos;
        } else {
          quoted = !quoted;
        }
        ++pos;
      } else {
        argument.append(backslashes, L'\\');
        if (pos < line.size() && (quoted || !blank(line[pos]))) argument += line[pos++];
      }
    }
    arguments.push_back(std::move(argument));
  }
}
