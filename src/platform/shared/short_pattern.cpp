/*
 * Turns a search pattern into 11 fixed positions and compares short names laid out the same way,
 * so matching is one comparison per position. The host-name test works on the raw component,
 * without compiling it.
 */
#include "short_pattern.h"

#include <algorithm>
#include <string>

namespace {

// Bytes outside a-z pass unchanged, CP437 accented letters included.
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

ShortPattern compile_pattern(std::string_view pattern) {
  ShortPattern p;
  if (pattern == ".") {
    p.special = ShortPattern::Special::dot;
    return p;
  }
  if (pattern == "..") {
    p.special = ShortPattern::Special::dot_dot;
    return p;
  }
  p.fields.fill(' ');
  size_t dot = pattern.find('.');
  auto fill = [&](std::string_view part, size_t first, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        // For "a*b.c" this gives 'A', seven '?', then 'C' and two blanks: the b after the star is
        // ignored.
        std::fill(p.fields.begin() + first + i, p.fields.begin() + first + width, '?');
        return;
      }
      p.fields[first + i] = static_cast<char>(upper(static_cast<uint8_t>(part[i])));
    }
  };
  fill(pattern.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(pattern.substr(dot + 1), 8, 3);
  return p;
}

bool matches(const ShortPattern& pattern, std::string_view short_name) {
  // A special pattern leaves its fields zeroed, so it is answered before they are compared.
  switch (pattern.special) {
    case ShortPattern::Special::dot: return short_name == ".";
    case ShortPattern::Special::dot_dot: return short_name == "..";
    case ShortPattern::Special::none: break;
  }
  std::array<char, 11> name;
  name.fill(' ');
  // Splitting ".." at its first dot would put a dot in the extension, and "*", whose extension is
  // blank, would miss it.
  size_t dot =
      short_name == "." || short_name == ".." ? std::string_view::npos : short_name.find('.');
  std::string_view base = short_name.substr(0, dot);
  std::copy_n(base.begin(), std::min<size_t>(base.size(), 8), name.begin());
  if (dot != std::string_view::npos) {
    std::string_view ext = short_name.substr(dot + 1);
    std::copy_n(ext.begin(), std::min<size_t>(ext.size(), 3), name.begin() + 8);
  }
  // The name is not upper-cased here, so it must already be.
  for (size_t i = 0; i < 11; ++i)
    if (pattern.fields[i] != '?' && pattern.fields[i] != name[i]) return false;
  return true;
}

bool is_host_name_lookup(std::string_view component) {
  return component.find('.') != std::string_view::npos &&
         component.find_first_of("*?") == std::string_view::npos && component != "." &&
         component != "..";
}
