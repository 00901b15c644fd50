// The names of host directories, as one read gives them.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fd.h"
#include "host_error.h"
#include "host_tree.h"

// The names of one directory as its read gave them (DirectoryListing), with the d_type of each
// and a descriptor of the directory's own, from which their metadata is read.
struct PosixListing : DirectoryListing {
  std::vector<uint8_t> types;  // the d_type of each name
  Fd dir;

  std::string_view name(size_t i) const { return names[i]; }
  const char* c_name(size_t i) const { return names.c_str(i); }
  // Each entry's metadata (read_entry), on the threads the budget allows for many.
  std::vector<EntryFacts> read_facts(const std::vector<uint32_t>& chosen) override;
  EntryFacts dot_facts(bool dot_dot) override;
};

// Some of a directory's names, one after another as the host's read gave them, as they stand
// in the directory's NameBlock, so that they can be worked on while the next ones are read.
class NameBatch {
 public:
  size_t first = 0;  // the position of its first name among the directory's names
  size_t size() const { return names_.size(); }
  const char* c_name(size_t k) const { return names_[k]; }
  uint8_t type(size_t k) const { return types_[k]; }
  void add(const char* name, uint8_t type) {
    names_.push_back(name);
    types_.push_back(type);
  }

 private:
  std::vector<const char*> names_;  // in the NameBlock, which keeps them where they are
  std::vector<uint8_t> types_;
};

// The most names a directory of st's size may hold, as far as a file system tells: a record
// takes at least 12 bytes on the local file systems that count bytes of records (ext4, XFS: 8 of
// header and a name, padded) and 20 on tmpfs, which counts 20 for each entry; what a file system
// that says nothing useful tells is ignored. For room that is only reserved: memory not written
// takes none.
size_t names_at_most(const struct stat& st);

// Reads the names of an open directory into names (and a descriptor of its own into names.dir).
// The descriptor's position moves to the end. Where take is given, it is handed each batch of
// names as soon as it is read (the first ones soon, so work on them starts early), in the order
// of the directory; a batch's names are names' own, valid while names lives.
void read_directory(int dir, PosixListing& names,
                    const std::function<void(NameBatch&&)>& take = {});
