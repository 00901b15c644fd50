// What a host entry tells a search: its kind, size and last write, read by the entry's name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "listed_search.h"
#include "local_zone.h"
#include "packed_time.h"

// A host time in the zone's local time, packed, with the packed form's clamps.
PackedTime pack_host_time(int64_t t, const TimeZone& zone);

// The packed local times of the host times seen last, in the process's zone as it was when
// made, so that the many entries of a directory written in the same second cost one conversion.
// One per thread.
class LocalTimes {
 public:
  PackedTime of(int64_t t) {
    Slot& slot = slots_[static_cast<uint64_t>(t) % slots_.size()];
    if (!slot.used || slot.time != t) slot = Slot{t, pack_host_time(t, *zone_), true};
    return slot.packed;
  }

 private:
  std::shared_ptr<const TimeZone> zone_ = local_time_zone();
  struct Slot {
    int64_t time = 0;
    PackedTime packed{};
    bool used = false;
  };
  std::array<Slot, 256> slots_{};
};

// Reads what the entry name of the open directory dir tells a search, following links: a link
// counts as what it points to, a dangling one as a system entry; devices, FIFOs and sockets are
// system entries and are never opened; a name beginning with a dot (but "..") is hidden. An
// entry that is no longer there is gone; one whose metadata cannot be read is unreadable (its
// kind from its directory_type, its d_type), which fails the search (ListedSearch::unread).
EntryFacts read_entry(int dir, const char* name, uint8_t directory_type, LocalTimes& times);
