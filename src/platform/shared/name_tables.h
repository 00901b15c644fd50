// The hash tables of the naming: the 8.3 names kept so far, and the groups aliases number in.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "alias_numbering.h"
#include "short_names.h"

namespace short_names_detail {

inline constexpr uint64_t FNV_OFFSET = 1469598103934665603ull;

inline uint64_t hash_name(std::string_view s, uint64_t h = FNV_OFFSET) {
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

// The 8.3 names kept so far: an open-addressing table of indices into names, each
// beside its name's hash, so a probe looks at a name only when the hashes agree. It beats
// std::unordered_set because a probe reads one compact slot, not a node: a million names of the
// project style take 75 ms against 115 ms (the microbenchmark).
class ClaimedSet {
 public:
  ClaimedSet(const std::vector<ShortName>& names, size_t capacity);
  // Adds names[index], answering null; or, where an equal name is already there, the place that
  // holds its index, which may be set to index instead (the two names being equal).
  uint32_t* claim(uint32_t index);
  // Starts bringing the place where names[index] is looked for into the caches; a hint only.
  void prefetch(uint32_t index) const;

 private:
  static constexpr uint32_t EMPTY = 0xFFFFFFFF;
  struct Slot {
    uint32_t index;
    uint32_t check;  // the high half of the name's hash
  };
  size_t find(std::string_view name, uint64_t hash) const;
  const std::vector<ShortName>& names_;
  std::vector<Slot> slots_;
};

// The groups met so far: an open-addressing table of positions in keys and groups, each beside
// its key's hash, growing as new groups arrive. It beats std::unordered_map for the same reason
// as the table of 8.3 names: a million varied names, nearly each a group of its own, take
// 185 ms against 422 ms (the microbenchmark).
class GroupTable {
 public:
  GroupTable() : slots_(1024, Slot{EMPTY, 0}) {}
  // The position of the group, added with no numbers taken if it is new.
  uint32_t find_or_add(const GroupKey& key);
  Group& operator[](uint32_t index) { return groups_[index]; }
  const GroupKey& key(uint32_t index) const { return keys_[index]; }

 private:
  static constexpr uint32_t EMPTY = 0xFFFFFFFF;
  struct Slot {
    uint32_t index;
    uint32_t check;  // the high half of the key's hash
  };
  size_t find(const GroupKey& key, uint64_t hash) const;
  void grow();
  std::vector<GroupKey> keys_;
  std::vector<Group> groups_;
  std::vector<Slot> slots_;
};

}  // namespace short_names_detail
