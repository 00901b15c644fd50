/*
 * Reduces host names to alias keys, finds the numbers that 8.3 names already hold and hands the
 * free ones to the remaining names. hold_numbers has to run before number_aliases, which skips
 * only the numbers whose ranges are recorded in the groups. Those ranges are positions in the
 * vector hold_numbers returns, so that vector and the same GroupTable must be passed on together.
 * make_alias then spells a key and its number as text.
 */
#include "alias_numbering.h"

#include <algorithm>

#include "cp437.h"
#include "name_tables.h"

namespace short_names_detail {

namespace {

// The CP437 character an alias uses for one host character, as next_upper_cp437 gives it.
char alias_char(uint8_t b) { return is_short_name_char(b) ? static_cast<char>(b) : '_'; }

}  // namespace

AliasKey alias_key(std::string_view host_name) {
  // Leading dots and all spaces go; the last remaining dot splits basis from extension.
  // A loop of its own: find_first_not_of searches its set of two once per character.
  size_t start = 0;
  while (start < host_name.size() && (host_name[start] == '.' || host_name[start] == ' ')) ++start;
  size_t last_dot = host_name.rfind('.');
  // A dot among the leading ones starts no extension: ".profile" has start 1 and last_dot 0, so
  // all the rest is basis and the extension loop below never runs.
  size_t basis_end =
      last_dot == std::string_view::npos || last_dot < start ? host_name.size() : last_dot;
  AliasKey key{};
  for (size_t pos = start; pos < basis_end && key.basis_length < key.basis.size();) {
    uint8_t c = next_upper_cp437(host_name, pos);
    if (c != ' ' && c != '.') key.basis[key.basis_length++] = alias_char(c);
  }
  if (key.basis_length == 0) key.basis[key.basis_length++] = '_';
  for (size_t pos = basis_end + 1; pos < host_name.size() && key.ext_length < key.ext.size();) {
    uint8_t c = next_upper_cp437(host_name, pos);
    if (c != ' ') key.ext[key.ext_length++] = alias_char(c);
  }
  return key;
}

ShortName make_alias(const AliasKey& key, uint32_t n) {
  char digits[7];
  size_t d = 0;
  for (uint32_t v = n; d == 0 || v != 0; v /= 10)
    digits[sizeof digits - ++d] = static_cast<char>('0' + v % 10);
  // Basis, "~" and digits share 8 characters: LONGNA with 123 has d = 3, keeps 4 and gives
  // LONG~123.
  size_t keep = std::min<size_t>(key.basis_length, 7 - d);
  ShortName out;
  char* p = out.text.data();
  p = std::copy_n(key.basis.data(), keep, p);
  *p++ = '~';
  p = std::copy_n(digits + sizeof digits - d, d, p);
  if (key.ext_length) {
    *p++ = '.';
    p = std::copy_n(key.ext.data(), key.ext_length, p);
  }
  *p = '\0';
  return out;
}

bool alias_form(std::string_view name, GroupKey& group, uint32_t& number) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  size_t tilde = base.rfind('~');
  if (tilde == std::string_view::npos) return false;
  std::string_view digits = base.substr(tilde + 1);
  // At most seven digits keeps number within 9999999, so the arithmetic below cannot overflow.
  if (digits.empty() || digits.size() > MAX_WIDTH || digits[0] == '0') return false;
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  // The copies check no bounds, so name must already fit 8.3: with a digit after it, the tilde is
  // then at position 6 at most, which prefix can hold.
  group.prefix_length = static_cast<uint8_t>(tilde);
  std::copy_n(base.data(), tilde, group.prefix.data());
  group.width = static_cast<uint8_t>(digits.size());
  group.ext_length = static_cast<uint8_t>(ext.size());
  std::copy_n(ext.data(), ext.size(), group.ext.data());
  return true;
}

std::vector<uint32_t> hold_numbers(GroupTable& groups,
                                   std::vector<std::pair<uint32_t, uint32_t>>&& held) {
  // Sorting by group, then number, makes each group's numbers one ascending run: (0,1), (0,3),
  // (2,1) gives group 0 positions 0 to 2 and group 2 positions 2 to 3, ends excluded.
  std::sort(held.begin(), held.end());
  std::vector<uint32_t> taken(held.size());
  for (size_t t = 0; t < held.size(); ++t) {
    taken[t] = held[t].second;
    Group& group = groups[held[t].first];
    if (t == 0 || held[t - 1].first != held[t].first) group.taken_first = static_cast<uint32_t>(t);
    group.taken_end = static_cast<uint32_t>(t + 1);
  }
  held = std::vector<std::pair<uint32_t, uint32_t>>();
  return taken;
}

std::vector<uint32_t> number_aliases(const std::vector<AliasKey>& keys, GroupTable& groups,
                                     const std::vector<uint32_t>& taken) {
  // This pass reads only keys and numbers in order, and the groups, which are few where names
  // are many alike.
  std::vector<uint32_t> numbers(keys.size());
  uint32_t own = 0;  // the width-1 group of the key of the name before
  for (size_t k = 0; k < keys.size(); ++k) {
    const AliasKey& key = keys[k];
    if (k == 0 || !(key == keys[k - 1])) own = groups.find_or_add(GroupKey::of(key, 1));
    // take leaves number alone when it fails, so this value stands once the widest group is used
    // up.
    uint32_t number = LAST_NUMBER;
    for (;;) {
      uint32_t current = groups[own].current;
      if (groups[current].take(taken, number)) break;
      uint8_t width = groups.key(current).width;
      if (width == MAX_WIDTH) break;
      uint32_t wider = groups.find_or_add(GroupKey::of(key, static_cast<uint8_t>(width + 1)));
      // Kept on the key's own group, so its later names skip the exhausted widths.
      groups[own].current = wider;
    }
    numbers[k] = number;
  }
  return numbers;
}

}  // namespace short_names_detail
