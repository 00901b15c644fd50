#include "short_names.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cp437.h"
#include "parallel.h"

namespace {

// Below this many names one thread does the per-name work.
constexpr size_t PARALLEL_THRESHOLD = 4096;

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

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
  std::array<char, 6> basis{};
  uint8_t basis_length = 0;
  std::array<char, 3> ext{};
  uint8_t ext_length = 0;

  std::string_view basis_view() const { return std::string_view(basis.data(), basis_length); }
  std::string_view ext_view() const { return std::string_view(ext.data(), ext_length); }
  friend bool operator==(const AliasKey& a, const AliasKey& b) {
    return a.basis_view() == b.basis_view() && a.ext_view() == b.ext_view();
  }
  uint64_t hash() const {
    return hash_name(ext_view(), hash_name(basis_view()) * 31 + basis_length);
  }
};

AliasKey alias_key(std::string_view host_name) {
  // Leading dots and all spaces go; the last remaining dot splits basis from extension.
  size_t start = host_name.find_first_not_of(". ");
  if (start == std::string_view::npos) start = host_name.size();
  size_t last_dot = host_name.rfind('.');
  size_t basis_end = last_dot == std::string_view::npos || last_dot < start ? host_name.size() : last_dot;
  AliasKey key;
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

// Numbers run to 9999999, the most that fits beside the "~"; a key would need ten million
// names for more, and those share the last alias rather than overrun it.
ShortName make_alias(const AliasKey& key, uint32_t n) {
  char digits[7];
  size_t d = 0;
  for (uint32_t v = std::min<uint32_t>(n, 9999999); d == 0 || v != 0; v /= 10)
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

// The set of short names given out so far: an open-addressing table of indices into names, each
// beside its name's hash, so a probe looks at a name only when the hashes agree.
class ClaimedSet {
 public:
  ClaimedSet(const std::vector<ShortName>& names, size_t capacity) : names_(names) {
    size_t size = 16;
    while (size < capacity * 2) size *= 2;
    slots_.assign(size, Slot{EMPTY, 0});
  }
  bool contains(std::string_view name) const { return slots_[find(name, hash_name(name))].index != EMPTY; }
  void insert(uint32_t index) {
    std::string_view name = names_[index].view();
    uint64_t hash = hash_name(name);
    slots_[find(name, hash)] = Slot{index, static_cast<uint32_t>(hash >> 32)};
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

// The number each alias key tries next: an open-addressing table of positions in keys, each
// beside its number, growing as new keys arrive.
class NextNumbers {
 public:
  explicit NextNumbers(const std::vector<AliasKey>& keys)
      : keys_(keys), slots_(1024, Slot{EMPTY, 0}) {}
  // The number for keys[k]'s key: 1 for a key not seen before.
  uint32_t& of(uint32_t k) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    Slot& slot = slots_[find(keys_[k])];
    if (slot.key == EMPTY) {
      slot = Slot{k, 1};
      ++used_;
    }
    return slot.number;
  }

 private:
  static constexpr uint32_t EMPTY = 0xFFFFFFFF;
  struct Slot {
    uint32_t key;  // the position in keys of the first name with this key
    uint32_t number;
  };
  size_t find(const AliasKey& key) const {
    size_t mask = slots_.size() - 1;
    for (size_t slot = key.hash() & mask;; slot = (slot + 1) & mask)
      if (slots_[slot].key == EMPTY || keys_[slots_[slot].key] == key) return slot;
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{EMPTY, 0});
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.key != EMPTY) slots_[find(keys_[slot.key])] = slot;
  }
  const std::vector<AliasKey>& keys_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace

bool is_short_name_char(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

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
    }
  });

  // Names that are valid 8.3 names keep them, first come first served.
  ClaimedSet claimed(out, n);
  std::vector<uint32_t> need_alias;  // indices into names, in byte order
  for (uint32_t i : order) {
    if (usable[i] && !claimed.contains(out[i].view()))
      claimed.insert(i);
    else
      need_alias.push_back(i);
  }
  usable = {};
  order = {};

  std::vector<AliasKey> keys(need_alias.size());
  parallel_for(need_alias.size(), PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) keys[k] = alias_key(names[need_alias[k]]);
  });

  // Names that share an alias key take numbers one after another, in byte order.
  NextNumbers next_number(keys);
  for (size_t k = 0; k < need_alias.size(); ++k) {
    uint32_t& number = next_number.of(static_cast<uint32_t>(k));
    ShortName alias = make_alias(keys[k], number);
    while (number < 9999999 && claimed.contains(alias.view())) alias = make_alias(keys[k], ++number);
    ++number;
    out[need_alias[k]] = alias;
    claimed.insert(need_alias[k]);
  }
  return out;
}
