// The directory scan: every entry matching a search specification, read once into the entry
// table with its kind, colours and texts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "services.h"

inline constexpr uint8_t CAT_HIDDEN_SYSTEM = 1;
inline constexpr uint8_t CAT_DIRECTORY = 2;
inline constexpr uint8_t CAT_FILE = 3;

struct DirEntry {
  uint8_t category;
  std::array<char, 13> name_text;  // name in 8 columns, extension in 3: 11 or 12 characters
  uint8_t name_attr;
  std::array<char, 12> size_text;  // grouped size, scaled to fit 10 columns, or " <DIR>"
  uint8_t size_attr;
  std::array<char, 16> stamp_text;  // date and time, 15 characters
};

// Entries by index, held in blocks of 65,536 that never move: the table grows a block at a
// time, never copying what it holds, and a block's entries take memory only once written, so a
// million entries take little more than their size.
class EntryTable {
 public:
  DirEntry& operator[](size_t i) { return blocks_[i >> BLOCK_BITS][i & (BLOCK - 1)]; }
  const DirEntry& operator[](size_t i) const { return blocks_[i >> BLOCK_BITS][i & (BLOCK - 1)]; }
  size_t size() const { return size_; }
  void clear();
  // Makes room for count entries more, at the end; they are to be written before they are read.
  void grow(size_t count);
  void push_back(const DirEntry& entry);
  template <typename Iterator>
  void assign(Iterator first, Iterator last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  void assign(size_t count, const DirEntry& entry);

 private:
  static constexpr size_t BLOCK_BITS = 16;
  static constexpr size_t BLOCK = size_t{1} << BLOCK_BITS;
  std::vector<std::unique_ptr<DirEntry[]>> blocks_;
  size_t size_ = 0;
};

// The entries of the last scan in the order the search returned them.
extern EntryTable entry_table;
extern uint32_t entry_count;

// What a scan found: the bytes used, the sum of the sizes of all entries that are not
// directories (held at 2^64 - 1 should it pass that), and, where the directory was not found and
// read whole (whether or not anything matched), why not: the drive or directory is not there
// (ERROR_INVALID_DRIVE, ERROR_PATH_NOT_FOUND), a component is not a directory (ERROR_DIRECTORY),
// or the directory could not be reached or read, or not all of it; the table is then empty.
struct ScanResult {
  uint64_t bytes_used = 0;
  Failure failure;
  // The request's final component without a dot named an entry that is not a directory, and
  // the table holds that entry.
  bool named_entry = false;
};

// Fills entry_table and entry_count from the entries the request selects (hidden, system and
// directory entries included). A request whose drive or directory cannot be reached, or that
// matches nothing, gives an empty table.
ScanResult scan_directory(const SearchRequest& request);
