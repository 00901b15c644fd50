/*
 * Gathers metadata for the chosen entries of one directory and builds the search from it. Each
 * chosen entry owns the slot at its own position in facts, so threads can fill slots in any order
 * without changing the order of the results.
 */
#include "selected_read.h"

#include <dirent.h>

#include "host_error.h"
#include "metadata.h"
#include "parallel.h"
#include "search_policy.h"

namespace {

// Below this many entries one thread reads all the metadata; above it, several share the work.
constexpr size_t PARALLEL_THRESHOLD = 2048;

}  // namespace

std::unique_ptr<ListedSearch> read_selected(int dir, DirNames& names,
                                            std::string_view final_component, uint16_t attr,
                                            bool with_dots) {
  const std::vector<uint32_t> chosen = selected_entries(names, final_component, with_dots);
  std::vector<EntryFacts> facts(chosen.size());
  auto read = [&] {
    parallel_for(chosen.size(), PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
      LocalTimes times;
      for (size_t i = first; i < last; ++i) {
        uint32_t index = chosen[i];
        if (index == DOT_ENTRY || index == DOT_DOT_ENTRY)
          facts[i] = read_entry(dir, index == DOT_ENTRY ? "." : "..", DT_DIR, times);
        else
          facts[i] = read_entry(dir, names.c_name(index), names.types[index], times);
      }
    });
  };
  if (names.short_names_known()) {
    read();
  } else {
    // Both tasks use names at once; the metadata reads take only c_name and types from it.
    parallel_tasks(2, [&](size_t task) {
      if (task == 0)
        read();
      else
        names.short_names();
    });
  }
  auto search = std::make_unique<ListedSearch>(attr);
  search->reserve(facts.size());
  for (const EntryFacts& entry : facts) search->add(entry);
  // Must follow both tasks above. chosen pairs by position with the entries just added.
  search->name(names.take_short_names(), chosen);
  // A listing that failed still returns the entries chosen from it, with the failure attached.
  if (names.error) search->set_read_failure(failure_of(*names.error));
  return search;
}
