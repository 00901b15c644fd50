// Aliases (BASIS~N.EXT): what an alias is made of, the groups its numbers come from, and the
// numbering of the names that take one. The pieces short_names.cpp puts together.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "cp437.h"
#include "short_names.h"

namespace short_names_detail {

inline uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The CP437 code of the host character at pos, a-z upper-cased, and pos moved past it: 0 for a
// character CP437 cannot hold or an invalid byte. Printable ASCII, most of nearly every name,
// takes no call.
inline uint8_t next_upper_cp437(std::string_view name, size_t& pos) {
  uint8_t b = static_cast<uint8_t>(name[pos]);
  if (b >= 0x20 && b < 0x7F) {
    ++pos;
    return upper(b);
  }
  char32_t c = decode_utf8(name, pos);
  return c == INVALID_UTF8 ? 0 : upper(cp437_from_unicode(c));
}

// A character that may stand in an 8.3 name: A-Z, 0-9, CP437 0x80-0xFF and ! # $ % & ' ( ) - @
// ^ _ ` { } ~.
inline bool is_short_name_char(uint8_t c) {
  static constexpr auto table = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b >= 0x80;
    for (char b : std::string_view("!#$%&'()-@^_`{}~")) t[static_cast<uint8_t>(b)] = true;
    return t;
  }();
  return table[c];
}

// What an alias is made of: the basis cut to 6 characters (no alias uses more of it, so names
// that share this key compete for the same numbers) and the extension.
struct AliasKey {
  std::array<char, 6> basis;
  uint8_t basis_length;
  std::array<char, 3> ext;
  uint8_t ext_length;

  std::string_view basis_view() const { return std::string_view(basis.data(), basis_length); }
  std::string_view ext_view() const { return std::string_view(ext.data(), ext_length); }
  friend bool operator==(const AliasKey& a, const AliasKey& b) {
    return a.basis_view() == b.basis_view() && a.ext_view() == b.ext_view();
  }
};

AliasKey alias_key(std::string_view host_name);

// A name that will take an alias holds its alias key in place of its short name until it has
// its alias: the passes in byte order then read one small record a name, not the name itself
// (names in byte order lie scattered over memory, and reading each from there cost more than
// the rest of the work on it).
static_assert(std::is_trivial_v<AliasKey> && sizeof(AliasKey) <= sizeof(ShortName::text));

inline void hold_key(ShortName& name, const AliasKey& key) {
  std::memcpy(name.text.data(), &key, sizeof key);
}

inline AliasKey held_key(const ShortName& name) {
  AliasKey key;
  std::memcpy(&key, name.text.data(), sizeof key);
  return key;
}

// The alias of a key with number n, 1 to 9999999 (the most that fits beside the "~").
ShortName make_alias(const AliasKey& key, uint32_t n);

// Where an alias's number comes from: its visible prefix (the basis cut to leave room for "~"
// and the number), the number's width in digits, and the extension. Every alias of a group reads
// PREFIX~N.EXT with N of that width, and no alias belongs to two groups (a prefix holds no
// digits-only tail after a "~"), so the groups hand out their numbers independently.
struct GroupKey {
  std::array<char, 6> prefix{};
  uint8_t prefix_length = 0;
  uint8_t width = 0;
  std::array<char, 3> ext{};
  uint8_t ext_length = 0;

  static GroupKey of(const AliasKey& key, uint8_t width) {
    GroupKey g;
    g.prefix_length = std::min<uint8_t>(key.basis_length, static_cast<uint8_t>(7 - width));
    std::copy_n(key.basis.data(), g.prefix_length, g.prefix.data());
    g.width = width;
    g.ext = key.ext;
    g.ext_length = key.ext_length;
    return g;
  }
  std::string_view prefix_view() const { return std::string_view(prefix.data(), prefix_length); }
  std::string_view ext_view() const { return std::string_view(ext.data(), ext_length); }
  friend bool operator==(const GroupKey& a, const GroupKey& b) {
    return a.width == b.width && a.prefix_view() == b.prefix_view() && a.ext_view() == b.ext_view();
  }
};

inline constexpr uint8_t MAX_WIDTH = 7;
inline constexpr uint32_t LAST_NUMBER = 9999999;

// The group and number of an 8.3 name that reads like an alias, PREFIX~N or PREFIX~N.EXT with
// N from 1 and no leading zero; false for any other name.
bool alias_form(std::string_view name, GroupKey& group, uint32_t& number);

// One group's numbers, handed out smallest first. Every name that takes a number from a group
// takes its smallest free one, so the free numbers are those from next on that the 8.3 names
// (taken, sorted) do not hold: each number is passed once, whatever the names.
struct Group {
  uint32_t next;
  uint32_t last;
  uint32_t taken_first = 0;  // positions in the sorted numbers the 8.3 names hold
  uint32_t taken_end = 0;
  // For a width-1 group, which is one alias key's own: the group the key draws from now, the
  // first of its groups, by width, that still has a free number.
  uint32_t current;

  bool take(const std::vector<uint32_t>& taken, uint32_t& number) {
    for (; next <= last; ++next) {
      if (taken_first < taken_end && taken[taken_first] == next) {
        ++taken_first;
        continue;
      }
      number = next++;
      return true;
    }
    return false;
  }
};

class GroupTable;

// The numbers the 8.3 names kept hold, (group, number) for each, as the sorted list the groups'
// take reads; each group is told where its own numbers lie in it.
std::vector<uint32_t> hold_numbers(GroupTable& groups,
                                   std::vector<std::pair<uint32_t, uint32_t>>&& held);

// The number of each alias, for keys in byte order of their names: in that order each name
// takes the smallest number free for its key, from the first of the key's groups, by width,
// that has one (a key runs out of ten million numbers only with ten million names, and those
// share the last alias). The keys may come a block at a time, in order, the groups carrying what
// the blocks before took.
std::vector<uint32_t> number_aliases(const std::vector<AliasKey>& keys, GroupTable& groups,
                                     const std::vector<uint32_t>& taken);

}  // namespace short_names_detail
