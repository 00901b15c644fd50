// What a host answers of its file system: its drives, a directory's child by its exact name, a
// directory's names as its read gives them (with the volume's own short names where it keeps
// them), an entry's metadata, a drive's space. The search every host follows (tree_drives.h)
// walks, selects and names from these answers alone; a host decides only which volume a drive's
// figures describe (note_searched) and gives the facts of "." and ".." as directories.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends.h"
#include "listed_search.h"
#include "search_policy.h"

// One directory of the host, open for a walk or a read.
class HostDirectory {
 public:
  virtual ~HostDirectory() = default;
  // Whether it is the root of its drive, which has no "." and ".." entries.
  virtual bool is_root() const = 0;
  // Whether its entries can be looked up by name. One that cannot (mode 0600: its names can be
  // read, nothing of its entries) gives no entry's facts.
  virtual bool passable() const = 0;
  // What tells this directory from every other however it was reached (a device and inode),
  // so that its names are read once in a run; empty where the host has nothing of the kind.
  virtual std::string identity() const = 0;
};

// The names of one directory as its host's read gave them, in the host's order, "." and ".."
// left out (DirectoryNames), and what the host needs to answer for its entries.
class DirectoryListing : public DirectoryNames {
 public:
  virtual ~DirectoryListing() = default;
  // Why the read ended before the directory's end; with no names, why it could not be read.
  std::optional<Failure> failure;

  // The metadata of the entries at the positions chosen (each below size()), in that order,
  // read on as many threads as suit the host.
  virtual std::vector<EntryFacts> read_facts(const std::vector<uint32_t>& chosen) = 0;
  // The metadata of "." (the directory itself) or ".." (its parent), as directories.
  virtual EntryFacts dot_facts(bool dot_dot) = 0;
};

class HostTree {
 public:
  virtual ~HostTree() = default;

  // The current drive (1 is A); 0 when the current directory is on no drive (a network path).
  virtual uint16_t current_drive() = 0;
  // The drives there are, bit 0 for A.
  virtual uint32_t drive_map() = 0;
  // Makes a drive current; ERROR_INVALID_DRIVE, changing nothing, for one that is not there.
  virtual uint16_t select_drive(uint16_t drive) = 0;

  // The root of a drive that is there.
  virtual Answer<std::unique_ptr<HostDirectory>> open_root(uint16_t drive) = 0;
  // The current directory of a drive that is there; ERROR_PATH_NOT_FOUND once it was removed.
  virtual Answer<std::unique_ptr<HostDirectory>> open_current(uint16_t drive) = 0;
  // The host names of the current directory's components from the drive's root (none at the
  // root), each naming the next in its parent; ERROR_PATH_NOT_FOUND once it was removed.
  virtual Answer<std::vector<std::string>> current_path(uint16_t drive) = 0;

  // The directory whose host name in dir is exactly name, found without reading dir's names:
  // ERROR_FILE_NOT_FOUND where dir holds no entry of that name (its names may then tell which
  // entry is meant), ERROR_DIRECTORY where the entry is not a directory, else what stopped it
  // (no permission to pass, a loop of links, ...).
  virtual Answer<std::unique_ptr<HostDirectory>> open_child(HostDirectory& dir,
                                                            std::string_view name) = 0;
  // The directory ".." leads to; a root's is itself.
  virtual Answer<std::unique_ptr<HostDirectory>> open_parent(HostDirectory& dir) = 0;

  // The names of a directory; ERROR_ACCESS_DENIED as the failure, with no names, where they
  // cannot be read at all (mode 0711: the directory can still be passed).
  virtual std::unique_ptr<DirectoryListing> list(HostDirectory& dir) = 0;
  // The names of a directory as list gives them, each entry's metadata added to search in their
  // order: by default the list, then every entry's facts; a host may read the metadata while the
  // names still arrive.
  virtual std::unique_ptr<DirectoryListing> list_every_entry(HostDirectory& dir,
                                                             ListedSearch& search);
  // The metadata of the entry of dir whose host name is exactly name, read without reading
  // dir's names; none where there is no such entry.
  virtual std::optional<EntryFacts> entry_facts(HostDirectory& dir, std::string_view name) = 0;

  // The directory a search reached, whose file system the drive's figures then describe; none
  // where the search reached no directory.
  virtual void note_searched(const HostDirectory* dir) = 0;
  // The allocation figures of a drive that is there (0: the current drive): of the file system
  // searched last where it is on that drive, else of the drive's current directory.
  virtual Answer<DriveSpace> space(uint16_t drive) = 0;
};
