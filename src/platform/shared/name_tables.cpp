/*
 * Both tables probe linearly from the slot the hash's low bits pick, and stop at an equal key or
 * an empty slot. Their sizes are powers of two, so size - 1 serves as the mask, and an empty slot
 * must always remain or a search for an absent key would not end.
 */
#include "name_tables.h"

#include "prefetch.h"

namespace short_names_detail {

namespace {

uint64_t hash_of(const GroupKey& key) {
  return hash_name(key.ext_view(),
                   (hash_name(key.prefix_view()) + key.width) * 31 + key.prefix_length);
}

uint32_t power_of_ten(int n) {
  uint32_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

ClaimedSet::ClaimedSet(const std::vector<ShortName>& names, size_t capacity) : names_(names) {
  // The set never grows, so capacity must cover the distinct names claimed: 1000 gives 2048 slots,
  // at most half filled.
  size_t size = 16;
  while (size < capacity * 2) size *= 2;
  slots_.assign(size, Slot{EMPTY, 0});
}

uint32_t* ClaimedSet::claim(uint32_t index) {
  std::string_view name = names_[index].view();
  uint64_t hash = hash_name(name);
  Slot& slot = slots_[find(name, hash)];
  if (slot.index != EMPTY) return &slot.index;
  slot = Slot{index, static_cast<uint32_t>(hash >> 32)};
  return nullptr;
}

void ClaimedSet::prefetch(uint32_t index) const {
  ::prefetch(&slots_[hash_name(names_[index].view()) & (slots_.size() - 1)]);
}

size_t ClaimedSet::find(std::string_view name, uint64_t hash) const {
  size_t mask = slots_.size() - 1;
  uint32_t check = static_cast<uint32_t>(hash >> 32);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& s = slots_[slot];
    if (s.index == EMPTY || (s.check == check && names_[s.index].view() == name)) return slot;
  }
}

uint32_t GroupTable::find_or_add(const GroupKey& key) {
  // Growing comes before find(), as it would leave the slot reference below dangling. With 512
  // keys in 1024 slots, the next call doubles the table even if its key is present.
  if (2 * (keys_.size() + 1) > slots_.size()) grow();
  uint64_t hash = hash_of(key);
  Slot& slot = slots_[find(key, hash)];
  if (slot.index == EMPTY) {
    slot = Slot{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(hash >> 32)};
    keys_.push_back(key);
    // The numbers with exactly key.width digits: 1 to 9 for width 1, 100 to 999 for width 3.
    uint32_t first = key.width == 1 ? 1 : power_of_ten(key.width - 1);
    uint32_t last = key.width == MAX_WIDTH ? LAST_NUMBER : power_of_ten(key.width) - 1;
    groups_.push_back(Group{first, last, 0, 0, slot.index});
  }
  return slot.index;
}

size_t GroupTable::find(const GroupKey& key, uint64_t hash) const {
  size_t mask = slots_.size() - 1;
  uint32_t check = static_cast<uint32_t>(hash >> 32);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& s = slots_[slot];
    if (s.index == EMPTY || (s.check == check && keys_[s.index] == key)) return slot;
  }
}

void GroupTable::grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot{EMPTY, 0});
  old.swap(slots_);
  // The wider mask changes where probes start, so each slot is placed anew; its index is kept, so
  // positions already handed out stay valid.
  for (const Slot& slot : old)
    if (slot.index != EMPTY) slots_[find(keys_[slot.index], hash_of(keys_[slot.index]))] = slot;
}

}  // namespace short_names_detail
