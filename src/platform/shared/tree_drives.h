// The drive services every host gives, written once over what its file system answers
// (host_tree.h): the walk of a request to its directory, the entries a search selects there and
// their short names, the current directory named by short names, each directory's names read
// once in a run.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "backends.h"
#include "host_tree.h"

class TreeDrives : public Drives {
 public:
  explicit TreeDrives(HostTree& tree) : tree_(tree) {}

  // The drive the request names (the current one where it names none), its directory reached
  // from the drive's root or current directory a component at a time (search_policy.h: the
  // entry of that host name, found without reading the directory; else the entry of that short
  // name; else the first of that host name without regard to case; "." and ".." as the host
  // steps them), and there the entries the final component selects. A final component without
  // a dot is a directory found the same way, unless the entry it names is not a directory: the
  // search is then that entry (named_entry). A directory that must be read and cannot be fails
  // with ERROR_ACCESS_DENIED; where it cannot be read at all, an entry named exactly is still
  // found. Nothing is listed whose facts could not be read, nor anything of a directory whose
  // read failed: the search fails instead.
  Answer<std::unique_ptr<DirectorySearch>> find(const SearchRequest& request,
                                                uint16_t attr) override;
  uint16_t current_drive() override { return tree_.current_drive(); }
  uint32_t drive_map() override { return tree_.drive_map(); }
  uint16_t select_drive(uint16_t drive) override { return tree_.select_drive(drive); }
  // Each component of the drive's current directory by the short name its parent's listing
  // gives it, so that the name resolved again reaches the same directory; a component whose
  // parent cannot be read by the name it would have alone there.
  Answer<std::string> current_directory(uint16_t drive) override;
  Answer<DriveSpace> space(uint16_t drive) override;

 private:
  // Whether a drive (1 is A) is there.
  bool exists(uint16_t drive);
  // The names of a directory, read now or earlier in the run.
  std::shared_ptr<DirectoryListing> names_of(HostDirectory& dir);
  // The names of a directory read on the way to it, taken out: nothing reads them again. None
  // where they were not read.
  std::shared_ptr<DirectoryListing> take_names(HostDirectory& dir);
  // The directory a component names in dir. Where named is given, it receives the host name of
  // the entry the component named, where it named one (ERROR_DIRECTORY: not a directory).
  Answer<std::unique_ptr<HostDirectory>> step(HostDirectory& dir, std::string_view component,
                                              std::string* named = nullptr);
  // The directory a request's directory names (its subdirectory left out), reached from its
  // drive's root or current directory.
  Answer<std::unique_ptr<HostDirectory>> walk(const SearchRequest& request);
  // The entries a final component selects in a directory reached, into search.
  Failure search_in(HostDirectory& here, const std::string& final_component, ListedSearch& search);
  // The entry of here whose host name is exactly host_name, into search, found among its names
  // or, where they cannot be read at all, looked up by that name; ERROR_FILE_NOT_FOUND where
  // there is none.
  Failure add_entry(HostDirectory& here, const std::string& host_name, ListedSearch& search);
  // The same, looked up by that name alone, as it is named where here's names cannot be read.
  Failure add_looked_up(HostDirectory& here, const std::string& host_name, ListedSearch& search);
  // The names of the search, whose every entry's facts it holds: "." and ".." (read now, where
  // with_dots) and then every entry.
  static void name_every_entry(DirectoryListing& names, bool with_dots, ListedSearch& search);
  // The facts and names of the entries a final component selects among names.
  static void add_selected(DirectoryListing& names, std::string_view final_component,
                           bool with_dots, ListedSearch& search);

  HostTree& tree_;
  // The directories read so far, by identity: naming the current directory and walking through
  // it cost one read of each. A search takes its directory's names out: nothing reads them again.
  std::map<std::string, std::shared_ptr<DirectoryListing>> read_;
};
