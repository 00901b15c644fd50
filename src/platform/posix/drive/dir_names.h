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

// Some of a directory's names, one after another as the host's read gave them, each with its
// own storage, so that they can be worked on while the next ones are read.
class NameBatch {
 public:
  size_t first = 0;  // the position of its first name among the directory's names
  size_t size() const { return starts_.size(); }
  const char* c_name(size_t k) const { return text_.data() + starts_[k]; }
  uint8_t type(size_t k) const { return types_[k]; }
  void add(std::string_view name, uint8_t type) {
    starts_.push_back(static_cast<uint32_t>(text_.size()));
    text_.append(name);
    text_.push_back('\0');
    types_.push_back(type);
  }

 private:
  std::string text_;
  std::vector<uint32_t> starts_;
  std::vector<uint8_t> types_;
};

// Reads the names of an open directory. The descriptor's position moves to the end. Where take
// is given, it is handed each batch of names as soon as it is read (the first ones soon, so
// work on them starts early), in the order of the directory.
DirNames read_dir_names(int dir, const std::function<void(NameBatch&&)>& take = {});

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
