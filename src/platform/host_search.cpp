#include "host_search.h"

#include <dirent.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cp437.h"
#include "host_metadata.h"
#include "parallel.h"
#include "short_names.h"
#include "short_pattern.h"

namespace {

// Where a search's list of chosen entries stands for "." and "..".
constexpr uint32_t DOT_INDEX = 0xFFFFFFFE;
constexpr uint32_t DOT_DOT_INDEX = 0xFFFFFFFF;

// Below this many entries one thread reads all the metadata; above it, several share the work.
constexpr size_t PARALLEL_THRESHOLD = 2048;

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The entry a final component names as a host name, where it is one: it holds a dot and no
// wildcard and is not a valid 8.3 name (which is matched as a pattern, as it always was).
std::optional<size_t> named_entry(const DirNames& names, std::string_view component) {
  if (component.find('.') == std::string_view::npos ||
      component.find_first_of("*?") != std::string_view::npos || component == "." ||
      component == ".." || is_valid_short_name(upper_case(component)))
    return std::nullopt;
  std::string host = utf8_from_cp437(component);
  for (size_t i = 0; i < names.size(); ++i)
    if (names.name(i) == host) return i;
  return find_ignoring_case(names, component);
}

bool matches_everything(const ShortPattern& pattern) {
  return pattern.special == ShortPattern::Special::none &&
         std::all_of(pattern.fields.begin(), pattern.fields.end(), [](char c) { return c == '?'; });
}

class HostSearch : public DirectorySearch {
 public:
  explicit HostSearch(uint16_t attr) : attr_(attr) {}

  // Reads the metadata of every chosen entry; the results land by position, so the order does
  // not depend on how the work was shared out. The local times are worked out afterwards on the
  // calling thread: the C library converts one time at a time under a lock, so threads sharing
  // that work only wait for each other.
  void read_all(int dir, const DirNames& names, const std::vector<uint32_t>& chosen) {
    const size_t n = chosen.size();
    kinds_.assign(n, 0);
    sizes_.assign(n, 0);
    std::vector<int64_t> mtimes(n);
    parallel_for(n, PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
      for (size_t i = first; i < last; ++i) {
        uint32_t index = chosen[i];
        bool dots = index == DOT_INDEX || index == DOT_DOT_INDEX;
        const char* host = index == DOT_INDEX       ? "."
                           : index == DOT_DOT_INDEX ? ".."
                                                    : names.c_name(index);
        uint8_t type = dots ? static_cast<uint8_t>(DT_DIR) : names.types[index];
        read_meta(dir, host, type, &kinds_[i], &sizes_[i], &mtimes[i]);
      }
    });
    stamps_.resize(n);
    for (size_t i = 0; i < n; ++i) stamps_[i] = pack_host_time(static_cast<time_t>(mtimes[i]));
    for (uint8_t kind : kinds_)
      if (kind & EntryMeta::UNREADABLE) error_ = ERROR_ACCESS_DENIED;
  }

  // Takes the short names of the chosen entries.
  void name(const std::vector<ShortName>& shorts, const std::vector<uint32_t>& chosen) {
    ShortName dot, dot_dot;
    dot.text[0] = dot_dot.text[0] = dot_dot.text[1] = '.';
    names_.reserve(chosen.size());
    for (uint32_t index : chosen)
      names_.push_back(index == DOT_INDEX ? dot : index == DOT_DOT_INDEX ? dot_dot : shorts[index]);
  }

  void set_read_error(uint16_t error) { error_ = error; }

  std::optional<FoundEntry> next() override {
    while (next_ < names_.size()) {
      size_t i = next_++;
      uint8_t kind = kinds_[i];
      if (kind & EntryMeta::GONE) continue;
      uint16_t attr = 0;
      if (kind & EntryMeta::DIRECTORY) attr |= FILE_DIRECTORY;
      if (kind & EntryMeta::SYSTEM) attr |= FILE_SYSTEM;
      if (kind & EntryMeta::HIDDEN) attr |= FILE_HIDDEN;
      if ((attr & ~attr_ & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) != 0) continue;
      return FoundEntry{names_[i].view(), attr, sizes_[i], stamps_[i].date, stamps_[i].time};
    }
    return std::nullopt;
  }

  uint16_t read_error() const override { return error_; }

 private:
  uint16_t attr_;
  std::vector<ShortName> names_;  // of the chosen entries, in the host's order
  std::vector<uint8_t> kinds_;    // EntryMeta bits
  std::vector<uint64_t> sizes_;
  std::vector<PackedTime> stamps_;
  size_t next_ = 0;
  uint16_t error_ = NO_ERROR;
};

}  // namespace

std::unique_ptr<DirectorySearch> search_directory(int dir, DirNames& names,
                                                  std::string_view final_component,
                                                  uint16_t attr, bool with_dots) {
  auto search = std::make_unique<HostSearch>(attr);
  std::vector<uint32_t> chosen;
  if (std::optional<size_t> one = named_entry(names, final_component)) {
    chosen.push_back(static_cast<uint32_t>(*one));
  } else {
    ShortPattern pattern = compile_pattern(final_component);
    // A pattern that matches every name needs no short name to choose the entries.
    bool everything = matches_everything(pattern);
    if (with_dots && matches(pattern, ".")) chosen.push_back(DOT_INDEX);
    if (with_dots && matches(pattern, "..")) chosen.push_back(DOT_DOT_INDEX);
    for (size_t i = 0; i < names.size(); ++i)
      if (everything || matches(pattern, names.short_names()[i].view()))
        chosen.push_back(static_cast<uint32_t>(i));
  }
  // The metadata is read while the short names are worked out, where they are still to be.
  if (names.shorts) {
    search->read_all(dir, names, chosen);
  } else {
    parallel_tasks(2, [&](size_t task) {
      if (task == 0)
        search->read_all(dir, names, chosen);
      else
        names.short_names();
    });
  }
  search->name(names.short_names(), chosen);
  if (names.error) search->set_read_error(service_code(*names.error));
  return search;
}
