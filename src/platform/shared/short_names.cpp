#include "short_names.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "cp437.h"
#include "parallel.h"

namespace {

// Below this many names one thread does the per-name work.
constexpr size_t PARALLEL_THRESHOLD = 4096;

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// A character that may stand in an 8.3 name: A-Z, 0-9, CP437 0x80-0xFF and ! # $ % & ' ( ) - @
// ^ _ ` { } ~.
bool is_short_name_char(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// The name as an 8.3 candidate, CP437 with a-z upper-cased, in out; false when it cannot be a
// valid 8.3 name (more than 12 CP437 characters, however many bytes each takes in UTF-8, or
// holding a character CP437 cannot hold or an invalid byte).
bool candidate(std::string_view host_name, ShortName& out) {
  size_t length = 0;
  for (size_t pos = 0; pos < host_name.size();) {
    if (length == out.text.size() - 1) return false;
    char32_t c = decode_utf8(host_name, pos);
    uint8_t b = c == INVALID_UTF8 ? 0 : upper(cp437_from_unicode(c));
    if (b == 0) return false;
    out.text[length++] = static_cast<char>(b);
  }
  out.text[length] = '\0';
  return true;
}

// The CP437 character an alias uses for one host character.
char alias_char(char32_t c) {
  uint8_t b = c == INVALID_UTF8 ? 0 : upper(cp437_from_unicode(c));
  return is_short_name_char(b) ? static_cast<char>(b) : '_';
}

constexpr uint64_t FNV_OFFSET = 1469598103934665603ull;

uint64_t hash_name(std::string_view s, uint64_t h = FNV_OFFSET) {
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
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

AliasKey alias_key(std::string_view host_name) {
  // Leading dots and all spaces go; the last remaining dot splits basis from extension.
  size_t start = host_name.find_first_not_of(". ");
  if (start == std::string_view::npos) start = host_name.size();
  size_t last_dot = host_name.rfind('.');
  size_t basis_end =
      last_dot == std::string_view::npos || last_dot < start ? host_name.size() : last_dot;
  AliasKey key{};
  for (size_t pos = start; pos < basis_end && key.basis_length < key.basis.size();) {
    char32_t c = decode_utf8(host_name, pos);
    if (c != ' ' && c != '.') key.basis[key.basis_length++] = alias_char(c);
  }
  if (key.basis_length == 0) key.basis[key.basis_length++] = '_';
  for (size_t pos = basis_end + 1; pos < host_name.size() && key.ext_length < key.ext.size();) {
    char32_t c = decode_utf8(host_name, pos);
    if (c != ' ') key.ext[key.ext_length++] = alias_char(c);
  }
  return key;
}

// A name that will take an alias holds its alias key in place of its short name until it has
// its alias: the passes in byte order then read one small record a name, not the name itself
// (names in byte order lie scattered over memory, and reading each from there cost more than
// the rest of the work on it).
static_assert(std::is_trivial_v<AliasKey> && sizeof(AliasKey) <= sizeof(ShortName::text));

void hold_key(ShortName& name, const AliasKey& key) {
  std::memcpy(name.text.data(), &key, sizeof key);
}

AliasKey held_key(const ShortName& name) {
  AliasKey key;
  std::memcpy(&key, name.text.data(), sizeof key);
  return key;
}

// The alias of a key with number n, 1 to 9999999 (the most that fits beside the "~").
ShortName make_alias(const AliasKey& key, uint32_t n) {
  char digits[7];
  size_t d = 0;
  for (uint32_t v = n; d == 0 || v != 0; v /= 10)
    digits[sizeof digits - ++d] = static_cast<char>('0' + v % 10);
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

// The 8.3 names kept so far: an open-addressing table of indices into names, each
// beside its name's hash, so a probe looks at a name only when the hashes agree. It beats
// std::unordered_set because a probe reads one compact slot, not a node: a million names of the
// project style take 75 ms against 115 ms (the microbenchmark).
class ClaimedSet {
 public:
  ClaimedSet(const std::vector<ShortName>& names, size_t capacity) : names_(names) {
    size_t size = 16;
    while (size < capacity * 2) size *= 2;
    slots_.assign(size, Slot{EMPTY, 0});
  }
  // Adds names[index]; false, adding nothing, when an equal name is already there.
  bool insert(uint32_t index) {
    std::string_view name = names_[index].view();
    uint64_t hash = hash_name(name);
    Slot& slot = slots_[find(name, hash)];
    if (slot.index != EMPTY) return false;
    slot = Slot{index, static_cast<uint32_t>(hash >> 32)};
    return true;
  }

 private:
  static constexpr uint32_t EMPTY = 0xFFFFFFFF;
  struct Slot {
    uint32_t index;
    uint32_t check;  // the high half of the name's hash
  };
  size_t find(std::string_view name, uint64_t hash) const {
    size_t mask = slots_.size() - 1;
    uint32_t check = static_cast<uint32_t>(hash >> 32);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const Slot& s = slots_[slot];
      if (s.index == EMPTY || (s.check == check && names_[s.index].view() == name)) return slot;
    }
  }
  const std::vector<ShortName>& names_;
  std::vector<Slot> slots_;
};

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
  uint64_t hash() const {
    return hash_name(ext_view(), (hash_name(prefix_view()) + width) * 31 + prefix_length);
  }
};

constexpr uint8_t MAX_WIDTH = 7;
constexpr uint32_t LAST_NUMBER = 9999999;

// The group and number of an 8.3 name that reads like an alias, PREFIX~N or PREFIX~N.EXT with
// N from 1 and no leading zero; false for any other name.
bool alias_form(std::string_view name, GroupKey& group, uint32_t& number) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  size_t tilde = base.rfind('~');
  if (tilde == std::string_view::npos) return false;
  std::string_view digits = base.substr(tilde + 1);
  if (digits.empty() || digits.size() > MAX_WIDTH || digits[0] == '0') return false;
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  group.prefix_length = static_cast<uint8_t>(tilde);
  std::copy_n(base.data(), tilde, group.prefix.data());
  group.width = static_cast<uint8_t>(digits.size());
  group.ext_length = static_cast<uint8_t>(ext.size());
  std::copy_n(ext.data(), ext.size(), group.ext.data());
  return true;
}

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

// The groups met so far: an open-addressing table of positions in keys and groups, each beside
// its key's hash, growing as new groups arrive. It beats std::unordered_map for the same reason
// as the table of 8.3 names: a million varied names, nearly each a group of its own, take
// 185 ms against 422 ms (the microbenchmark).
class GroupTable {
 public:
  GroupTable() : slots_(1024, Slot{EMPTY, 0}) {}
  // The position of the group, added with no numbers taken if it is new.
  uint32_t find_or_add(const GroupKey& key) {
    if (2 * (keys_.size() + 1) > slots_.size()) grow();
    uint64_t hash = key.hash();
    Slot& slot = slots_[find(key, hash)];
    if (slot.index == EMPTY) {
      slot = Slot{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(hash >> 32)};
      keys_.push_back(key);
      uint32_t first = key.width == 1 ? 1 : power_of_ten(key.width - 1);
      uint32_t last = key.width == MAX_WIDTH ? LAST_NUMBER : power_of_ten(key.width) - 1;
      groups_.push_back(Group{first, last, 0, 0, slot.index});
    }
    return slot.index;
  }
  Group& operator[](uint32_t index) { return groups_[index]; }
  const GroupKey& key(uint32_t index) const { return keys_[index]; }

 private:
  static constexpr uint32_t EMPTY = 0xFFFFFFFF;
  struct Slot {
    uint32_t index;
    uint32_t check;  // the high half of the key's hash
  };
  static uint32_t power_of_ten(int n) {
    uint32_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
  }
  size_t find(const GroupKey& key, uint64_t hash) const {
    size_t mask = slots_.size() - 1;
    uint32_t check = static_cast<uint32_t>(hash >> 32);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const Slot& s = slots_[slot];
      if (s.index == EMPTY || (s.check == check && keys_[s.index] == key)) return slot;
    }
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{EMPTY, 0});
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.index != EMPTY) slots_[find(keys_[slot.index], keys_[slot.index].hash())] = slot;
  }
  std::vector<GroupKey> keys_;
  std::vector<Group> groups_;
  std::vector<Slot> slots_;
};

}  // namespace

bool is_valid_short_name(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  auto valid = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return is_short_name_char(static_cast<uint8_t>(c)); });
  };
  return valid(base) && valid(ext);
}

bool is_device_name(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

namespace {

// Sorting names into byte order (equal names by position). Names are compared eight bytes
// at a time as numbers that order the same way (zero past a name's end, and no name holds a zero
// byte): a sort on the first eight, then on the next eight within each run that ties, and so on,
// so comparisons stay in one compact array even where many names share a long prefix.
struct OrderKey {
  uint64_t word;
  uint32_t index;
};

uint64_t word_at(std::string_view name, size_t offset) {
  uint64_t word = 0;
  for (size_t b = 0; b < 8; ++b)
    word = word << 8 | (offset + b < name.size() ? static_cast<uint8_t>(name[offset + b]) : 0);
  return word;
}

void sort_by_words(const NameBlock& names, OrderKey* first, OrderKey* last, size_t offset) {
  std::sort(first, last, [](const OrderKey& a, const OrderKey& b) {
    return a.word < b.word || (a.word == b.word && a.index < b.index);
  });
  for (OrderKey* run = first; run != last;) {
    OrderKey* end = run + 1;
    bool longer = names[run->index].size() > offset + 8;
    while (end != last && end->word == run->word) {
      longer |= names[end->index].size() > offset + 8;
      ++end;
    }
    if (end - run > 1 && longer) {
      for (OrderKey* k = run; k != end; ++k) k->word = word_at(names[k->index], offset + 8);
      sort_by_words(names, run, end, offset + 8);
    }
    run = end;
  }
}

// Whether name a comes before name b: byte order, equal names by position.
struct ByteOrder {
  const NameBlock& names;
  bool operator()(uint32_t a, uint32_t b) const {
    int c = names[a].compare(names[b]);
    return c < 0 || (c == 0 && a < b);
  }
};

// The names' positions in byte order. A large list is sorted in parts on several threads,
// each part by its words, and the parts merged.
std::vector<uint32_t> byte_order(const NameBlock& names) {
  std::vector<uint32_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  parallel_sort(order, PARALLEL_THRESHOLD, ByteOrder{names}, [&](uint32_t* first, uint32_t* last) {
    std::vector<OrderKey> keys(static_cast<size_t>(last - first));
    for (size_t k = 0; k < keys.size(); ++k)
      keys[k] = OrderKey{word_at(names[first[k]], 0), first[k]};
    sort_by_words(names, keys.data(), keys.data() + keys.size(), 0);
    for (size_t k = 0; k < keys.size(); ++k) first[k] = keys[k].index;
  });
  return order;
}

}  // namespace

std::vector<ShortName> assign_short_names(const NameBlock& names) {
  const size_t n = names.size();
  std::vector<uint32_t> order = byte_order(names);

  // Each name's upper-cased form, where that is a usable 8.3 name, worked out name by name (on
  // several threads for a large directory); only claiming it needs the byte order.
  std::vector<ShortName> out(n);
  std::vector<uint8_t> usable(n);
  parallel_for(n, PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      std::string_view name = names[i];
      if (name == "." || name == "..") {
        std::memcpy(out[i].text.data(), name.data(), name.size());
        usable[i] = 1;
        continue;
      }
      usable[i] = candidate(name, out[i]) && is_valid_short_name(out[i].view()) &&
                  !is_device_name(out[i].view());
      if (!usable[i]) hold_key(out[i], alias_key(name));
    }
  });

  // Names that are valid 8.3 names keep them, first come first served; those that read like
  // aliases hold their numbers in their groups.
  size_t usable_count = 0;
  for (uint8_t u : usable) usable_count += u;
  ClaimedSet claimed(out, usable_count);
  GroupTable groups;
  std::vector<std::pair<uint32_t, uint32_t>> held;  // (group, number)
  std::vector<uint32_t> need_alias;                 // indices into names, in byte order
  for (uint32_t i : order) {
    if (usable[i] && claimed.insert(i)) {
      GroupKey group;
      uint32_t number;
      if (alias_form(out[i].view(), group, number))
        held.emplace_back(groups.find_or_add(group), number);
    } else {
      // A valid 8.3 name an earlier one holds: rare, so its name is read again here.
      if (usable[i]) hold_key(out[i], alias_key(names[i]));
      need_alias.push_back(i);
    }
  }
  usable = {};
  order = {};
  std::sort(held.begin(), held.end());
  std::vector<uint32_t> taken(held.size());
  for (size_t t = 0; t < held.size(); ++t) {
    taken[t] = held[t].second;
    Group& group = groups[held[t].first];
    if (t == 0 || held[t - 1].first != held[t].first) group.taken_first = static_cast<uint32_t>(t);
    group.taken_end = static_cast<uint32_t>(t + 1);
  }
  held = {};

  // The keys in byte order, gathered apart from the pass that numbers them: that pass waits on
  // each group it looks up, and should not wait on each key as well.
  std::vector<AliasKey> keys(need_alias.size());
  parallel_for(need_alias.size(), PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) keys[k] = held_key(out[need_alias[k]]);
  });

  // In byte order each name takes the smallest number free for its key: from the first of the
  // key's groups, by width, that has one (a key runs out of ten million numbers only with ten
  // million names, and those share the last alias). This pass reads only keys and numbers in
  // order, and the groups, which are few where names are many alike.
  std::vector<uint32_t> numbers(need_alias.size());
  uint32_t own = 0;  // the width-1 group of the key of the name before
  for (size_t k = 0; k < keys.size(); ++k) {
    const AliasKey& key = keys[k];
    if (k == 0 || !(key == keys[k - 1])) own = groups.find_or_add(GroupKey::of(key, 1));
    uint32_t number = LAST_NUMBER;
    for (;;) {
      uint32_t current = groups[own].current;
      if (groups[current].take(taken, number)) break;
      uint8_t width = groups.key(current).width;
      if (width == MAX_WIDTH) break;
      uint32_t wider = groups.find_or_add(GroupKey::of(key, static_cast<uint8_t>(width + 1)));
      groups[own].current = wider;
    }
    numbers[k] = number;
  }

  parallel_for(need_alias.size(), PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) out[need_alias[k]] = make_alias(keys[k], numbers[k]);
  });
  return out;
}

std::string short_form(std::string_view component) {
  std::string form = exact_cp437(component);
  for (char& c : form)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return form;
}

namespace {

// The name upper-cased, where that is a valid 8.3 name other than a device's.
std::optional<ShortName> as_short_name(std::string_view host_name) {
  ShortName name;
  if (!candidate(host_name, name) || !is_valid_short_name(name.view()) ||
      is_device_name(name.view()))
    return std::nullopt;
  return name;
}

}  // namespace

std::vector<ShortName> assign_short_names(const NameBlock& names,
                                          const std::vector<std::string>& volume_names) {
  if (volume_names.empty()) return assign_short_names(names);
  const size_t n = names.size();
  std::vector<ShortName> out(n);
  std::vector<bool> named(n);
  std::unordered_map<std::string_view, size_t> holder;
  auto is_own_name = [&](size_t i, std::string_view short_name) {
    return exact_cp437(names[i]) == short_name;
  };
  for (size_t i = 0; i < n; ++i) {
    std::optional<ShortName> own = as_short_name(volume_names[i]);
    if (!own) own = as_short_name(names[i]);
    if (!own) continue;
    out[i] = *own;
    auto [at, first] = holder.try_emplace(out[i].view(), i);
    if (!first) {
      size_t& kept = at->second;
      bool mine = is_own_name(i, out[i].view()), theirs = is_own_name(kept, out[i].view());
      if (!(mine != theirs ? mine : names[i] < names[kept])) continue;
      named[kept] = false;
      kept = i;
    }
    named[i] = true;
  }
  // The names entries hold go in as they are, so that no alias equals one of them.
  NameBlock block;
  bool any_alias = false;
  for (size_t i = 0; i < n; ++i) {
    any_alias = any_alias || !named[i];
    block.add(named[i] ? utf8_from_cp437(out[i].view()) : names[i]);
  }
  if (!any_alias) return out;
  std::vector<ShortName> assigned = assign_short_names(block);
  for (size_t i = 0; i < n; ++i)
    if (!named[i]) out[i] = assigned[i];
  return out;
}

ShortName short_name_alone(std::string_view host_name) {
  if (std::optional<ShortName> own = as_short_name(host_name)) return *own;
  NameBlock alone;
  alone.add(host_name);
  return assign_short_names(alone)[0];
}
