// The search policy every drive follows, written once for every host: how a specification is
// taken apart, which entry a path component names, and which entries a final component
// selects. A host answers only what only it can (a directory's entries with their host names
// and, where its volume keeps them, its own short names), in the values of this file; the
// search it then lists from is listed_search.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "short_names.h"

// A search specification (host text) taken apart: its drive, its directory and its final
// component.
struct SpecParts {
  char drive = 0;  // the letter before ":", as written; 0 where the specification names none
  // Up to and including the last "\" or "/": from the drive's root where it starts with one,
  // else from the drive's current directory (all of it where empty).
  std::string_view directory;
  std::string_view final_component;  // an 8+3 pattern, or an entry's host name
};
SpecParts split_spec(std::string_view spec);

// Whether a directory path starts at the drive's root.
bool from_root(std::string_view directory);

// A directory path's components, between its separators ("\" or "/"), empty ones left out.
std::vector<std::string_view> components_of(std::string_view directory);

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

// The entry a search's final component (host text) names by its host name, where it is such a
// name (is_host_name_lookup): the entry of that host name, else the first in byte order of
// that host name without regard to case; none otherwise.
std::optional<size_t> entry_of_host_name(const NameBlock& names, std::string_view final_component);

// Where the entries a search selects stand for "." and "..".
inline constexpr uint32_t DOT_ENTRY = 0xFFFFFFFE;
inline constexpr uint32_t DOT_DOT_ENTRY = 0xFFFFFFFF;

// The entries a final component selects, by position, in the order a search lists them: the
// one entry whose host name it is (entry_of_host_name), where there is one; else "." and ".."
// (where the directory has them: every directory but a drive's root) and then every entry,
// in the host's order, whose short name the 8+3 pattern matches.
std::vector<uint32_t> selected_entries(DirectoryNames& directory, std::string_view final_component,
                                       bool with_dots);

// Whether a final component selects every entry, "." and ".." included, so that a host may
// read each entry's metadata without waiting for the directory's names to be known.
bool selects_every_entry(std::string_view final_component);
