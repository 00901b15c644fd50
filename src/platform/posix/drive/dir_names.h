// The names of host directories, each read at most once in a run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host_error.h"
#include "search_policy.h"

// The names of one directory, read once, in the host's order, "." and ".." left out, as the
// search policy takes them, with what the read told besides.
struct DirNames : DirectoryNames {
  std::vector<uint8_t> types;      // the d_type of each name
  std::optional<HostError> error;  // a read that failed part of the way

  std::string_view name(size_t i) const { return names[i]; }
  const char* c_name(size_t i) const { return names.c_str(i); }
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

// Reads the names of an open directory into names. The descriptor's position moves to the end.
// Where take is given, it is handed each batch of names as soon as it is read (the first ones
// soon, so work on them starts early), in the order of the directory; a batch's names are
// names' own, valid while names lives.
void read_dir_names(int dir, DirNames& names, const std::function<void(NameBatch&&)>& take = {});

// The names of an open directory, read now.
DirNames read_dir_names(int dir);

// The directories read so far in a run, by device and inode, so none is read twice: naming the
// working directory and resolving a path through the same directories cost one read each.
class NameCache {
 public:
  // The names of the open directory dir, read now or earlier in the run.
  std::shared_ptr<DirNames> names_of(int dir);
  // The names of dir where they were read earlier in the run, none otherwise; either way the
  // cache lets them go (they are not needed again).
  std::shared_ptr<DirNames> take(int dir);

 private:
  std::map<std::pair<dev_t, ino_t>, std::shared_ptr<DirNames>> read_;
};
