// The search policy every drive follows, written once for every host: which entry a path
// component names among a directory's names, and which entries a search's final component
// selects. The walk that applies it is tree_drives.h's; the search it lists from is
// listed_search.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "short_names.h"

// The names of one directory as its host read them, in the host's order, "." and ".." left
// out: each entry's host name (UTF-8 host text) and, where the volume keeps them, the volume's
// own short names; and the short names a listing of the directory gives its entries, worked
// out when first asked for.
class DirectoryNames {
 public:
  NameBlock names;
  // The volume's own short name of each entry (host text), empty for an entry without one;
  // empty itself where the volume keeps none.
  std::vector<std::string> volume_names;

  size_t size() const { return names.size(); }
  // Every entry's short name, by position (assign_short_names).
  const std::vector<ShortName>& short_names();
  // The same, given away: the names hold them no more.
  std::vector<ShortName> take_short_names();
  bool short_names_known() const { return shorts_.has_value(); }

 private:
  std::optional<std::vector<ShortName>> shorts_;
};

// The entry a path component (host text) names among a directory's entries, by the rule every
// host follows: the entry whose host name it is; else the entry whose short name it is, in any
// case; else the first in byte order whose host name it is without regard to case
// (equal_ignoring_case). So every entry's host name and short name name that entry again.
std::optional<size_t> entry_named(DirectoryNames& directory, std::string_view component);

// What a search lists, in its order: "." and ".." where selected, then the entries at these
// positions of the directory's names.
struct Selection {
  bool dot = false;
  bool dot_dot = false;
  std::vector<uint32_t> entries;
};

// What a final component selects: where it is a name (is_host_name_lookup), the one entry it
// names as every path component names one (entry_named), where there is one; else "." and ".."
// (where the directory has them: every directory but a drive's root) and then every entry, in
// the host's order, whose short name the 8+3 pattern matches.
Selection selected_entries(DirectoryNames& directory, std::string_view final_component,
                           bool with_dots);

// Whether a final component selects every entry, "." and ".." included, so that a host may
// read each entry's metadata without waiting for the directory's names to be known.
bool selects_every_entry(std::string_view final_component);
