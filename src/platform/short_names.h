// The FAT view of host names: 8.3 short names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An 8.3 name in CP437, terminated: at most 8 name characters, a dot and 3 extension characters.
struct ShortName {
  std::array<char, 13> text{};
  std::string_view view() const { return std::string_view(text.data()); }
  friend bool operator==(const ShortName& a, const ShortName& b) { return a.view() == b.view(); }
};

// Whether CP437 text is a valid 8.3 name: 1-8 valid characters, optionally a dot and 1-3 valid
// characters. Lower-case letters are not valid.
bool is_valid_short_name(std::string_view name);

// Whether a name (upper case) is a device name, with or without an extension: CON, PRN, AUX,
// NUL, COM1-COM9, LPT1-LPT9.
bool is_device_name(std::string_view name);

// A directory's host names, held one after another in one block of text, each followed by a
// zero byte (which no name holds): an offset per name rather than a view, for the millions of
// names of a large directory.
class NameBlock {
 public:
  // Adds a name; false, adding nothing, once the block holds 4 GiB of text.
  bool add(std::string_view name) {
    if (text_.size() + name.size() + 1 > UINT32_MAX) return false;
    starts_.push_back(static_cast<uint32_t>(text_.size()));
    text_.append(name);
    text_.push_back('\0');
    return true;
  }
  size_t size() const { return starts_.size(); }
  std::string_view operator[](size_t i) const {
    size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
    return std::string_view(text_.data() + starts_[i], end - starts_[i] - 1);
  }
  // The name, terminated, as the host's calls take it.
  const char* c_str(size_t i) const { return text_.data() + starts_[i]; }

 private:
  std::string text_;
  std::vector<uint32_t> starts_;
};

// The form a path component (host text) is compared with short names in: its exact CP437 form
// (exact_cp437: a character CP437 cannot hold is 0, and so in no short name) with a-z
// upper-cased, since short names are upper case and are named in any case.
std::string short_form(std::string_view component);

// Gives each of a directory's host names (UTF-8 bytes, in any order, "." and ".." included or
// not) its short name: unique within the list, the same for the same list in any order, and
// valid. A name that is already a valid 8.3 name once upper-cased keeps that form, unless a
// name earlier in byte order took it or it is a device name; every other name gets an alias
// BASIS~N.EXT with the smallest free N, in byte order. O(n log n).
std::vector<ShortName> assign_short_names(const NameBlock& names);
