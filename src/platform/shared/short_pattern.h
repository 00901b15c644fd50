// 8+3 search patterns matched against short names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// A search pattern in its 11-byte form: 8 name and 3 extension positions, '?' matching any
// character (the padding space included).
struct ShortPattern {
  std::array<char, 11> fields{};
  enum class Special : uint8_t { none, dot, dot_dot } special = Special::none;
};

// Compiles a pattern (CP437): upper-cased; a field's characters past its width dropped; '*'
// fills the rest of its field with '?'; no dot, or a trailing one, gives a blank extension.
// "." and ".." match exactly those entries. Linear in the pattern's length.
ShortPattern compile_pattern(std::string_view pattern);

// Whether a short name matches a compiled pattern.
bool matches(const ShortPattern& pattern, std::string_view short_name);

// Whether a search's final component (host text, UTF-8) names one entry by its host name before
// it is matched as a pattern: it holds a dot and no wildcard and is not "." or "..", whatever
// its shape (readme.md beside README.md names readme.md, though both fit 8.3).
bool is_host_name_lookup(std::string_view component);
