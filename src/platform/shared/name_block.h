// A directory's host names, held compactly for the millions of names of a large directory.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// A directory's host names, held one after another in blocks of text that never move, each
// followed by a zero byte (which no name holds): an offset and a length per name rather than a
// string, for the millions of names of a large directory, and a name's text stays where it is
// while names are added, so that others may read what was added while the block grows.
class NameBlock {
 public:
  // Adds a name; false, adding nothing, once the block holds 4 GiB of text or the name is
  // longer than 65535 bytes (more than any file system allows).
  bool add(std::string_view name) {
    if (name.size() > UINT16_MAX || name.size() + 1 > CHUNK) return false;
    if (chunks_.empty() || used_ + name.size() + 1 > CHUNK) {
      if (chunks_.size() >= (uint64_t{UINT32_MAX} + 1) / CHUNK) return false;
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(CHUNK));
      used_ = 0;
    }
    char* at = chunks_.back().get() + used_;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    starts_.push_back(static_cast<uint32_t>((chunks_.size() - 1) * CHUNK + used_));
    lengths_.push_back(static_cast<uint16_t>(name.size()));
    used_ += name.size() + 1;
    return true;
  }
  size_t size() const { return starts_.size(); }
  // Room for this many names, so that adding them does not move what the block holds of each.
  void reserve(size_t names) {
    starts_.reserve(names);
    lengths_.reserve(names);
  }
  std::string_view operator[](size_t i) const { return std::string_view(c_str(i), lengths_[i]); }
  // The name, terminated, as the host's calls take it; it stays where it is while the block
  // lives.
  const char* c_str(size_t i) const {
    return chunks_[starts_[i] / CHUNK].get() + starts_[i] % CHUNK;
  }

 private:
  static constexpr size_t CHUNK = 256 * 1024;
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t used_ = 0;  // in the last chunk
  std::vector<uint32_t> starts_;
  std::vector<uint16_t> lengths_;
};
