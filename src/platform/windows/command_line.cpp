#include "command_line.h"

#include "cp437.h"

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
        if (backslashes % 2) {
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

std::string cp437_from_utf16(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0;
    }
    uint8_t code = cp437_from_unicode(c);
    out += code ? static_cast<char>(code) : '_';
  }
  return out;
}
