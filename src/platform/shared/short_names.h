// The FAT view of host names: 8.3 short names.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "name_block.h"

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

// The same for a directory whose volume keeps short names of its own (volume_names[i], host
// text, empty for a name without one; volume_names empty where the volume keeps none): an
// entry keeps the volume's short name, or else its own name upper-cased where that is a valid
// 8.3 name, unless another entry holds that name too (volumes that make short names by a hash
// give two entries one): then an entry whose host name is that very name keeps it, else the
// first in byte order. Every other entry gets an alias as above, never a name another entry
// holds.
std::vector<ShortName> assign_short_names(const NameBlock& names,
                                          const std::vector<std::string>& volume_names);

// The short name a name has alone in its directory, as the entry of a directory that cannot be
// read is given one: its own name upper-cased where that is a valid 8.3 name, else its first
// alias.
ShortName short_name_alone(std::string_view host_name);
