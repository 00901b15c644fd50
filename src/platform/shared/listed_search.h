// The search a drive lists from, the same on every host: the entries the search policy
// selected, each with its short name and what its host told of it, passed over where the
// search's attribute mask leaves them out or they are gone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "backends.h"
#include "packed_time.h"
#include "short_names.h"

// What a host tells of one entry, in 16 bytes, as a million of them are held while read.
struct EntryFacts {
  uint64_t size = 0;        // as the host gives it (none for a directory, on every host)
  PackedTime written;       // the last write
  uint16_t attr = 0;        // its FILE_HIDDEN, FILE_SYSTEM and FILE_DIRECTORY bits
  bool gone = false;        // removed since the directory was read: not listed
  bool unreadable = false;  // its metadata could not be read: the search fails
};
static_assert(sizeof(EntryFacts) == 16);

class ListedSearch : public DirectorySearch {
 public:
  // The search of a mask of hidden, system and directory bits: an entry with a bit outside it
  // is passed over.
  explicit ListedSearch(uint16_t attr) : attr_(attr) {}

  void reserve(size_t entries);
  // The facts of "." (or of ".." with dot_dot), which lead the listing in the order added,
  // before every entry.
  void add_dot(bool dot_dot, const EntryFacts& facts);
  // The facts of the next entry in the listing's order.
  void add(const EntryFacts& facts);
  // The short names of the entries added: for each position of chosen, the short name shorts
  // gives it. Where chosen is every entry in order, the search keeps shorts itself rather than
  // a copy.
  void name(std::vector<ShortName>&& shorts, const std::vector<uint32_t>& chosen);
  // ERROR_ACCESS_DENIED where the facts of an entry added could not be read (and it is not
  // gone), so that nothing is listed by what the program could not read; else no failure.
  Failure unread() const;
  // The search is of the entry a final component without a dot named (named_entry).
  void set_named_entry() { named_entry_ = true; }

  std::optional<FoundEntry> next() override;
  bool named_entry() const override { return named_entry_; }

 private:
  static constexpr uint8_t DIRECTORY = 0x01, SYSTEM = 0x02, HIDDEN = 0x04, GONE = 0x08;

  // The kind, size and time of one entry.
  struct Kept {
    uint8_t kind;
    uint64_t size;
    PackedTime written;
  };
  static uint8_t kind_of(const EntryFacts& facts);
  Kept at(size_t i) const;
  void note(const EntryFacts& facts);

  uint16_t attr_;
  // "." and "..", as they lead the listing.
  std::array<ShortName, 2> dot_names_{};
  std::array<EntryFacts, 2> dot_facts_{};
  uint8_t dots_ = 0;
  // By listing position after them: one byte of kind, then size and time, so a million entries
  // take little more than their names.
  std::vector<ShortName> names_;
  std::vector<uint8_t> kinds_;
  std::vector<uint64_t> sizes_;
  std::vector<PackedTime> stamps_;
  bool unreadable_ = false;
  bool named_entry_ = false;
  size_t next_ = 0;
};
