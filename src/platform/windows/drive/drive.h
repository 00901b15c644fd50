// The drives of Windows: every drive letter the system reports, each with the current
// directory the system keeps for it. What their file systems answer (host_tree.h), read with
// FindFirstFileExW, and the drive services over them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host_tree.h"
#include "tree_drives.h"

// A directory by its absolute long path.
class WindowsDirectory : public HostDirectory {
 public:
  explicit WindowsDirectory(std::wstring path) : path_(std::move(path)) {}
  bool is_root() const override;
  bool passable() const override { return true; }  // only a lookup tells
  // Its path as reached.
  std::string identity() const override;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// Selecting a drive makes it current for the drive services only: the process's working
// directory is never changed, so each drive's current directory stays what the system keeps
// for it (GetFullPathNameW of "X:").
class WindowsTree : public HostTree {
 public:
  uint16_t current_drive() override;
  uint32_t drive_map() override;
  uint16_t select_drive(uint16_t drive) override;
  Answer<std::unique_ptr<HostDirectory>> open_root(uint16_t drive) override;
  Answer<std::unique_ptr<HostDirectory>> open_current(uint16_t drive) override;
  Answer<std::vector<std::string>> current_path(uint16_t drive) override;
  // The system is asked for the name as typed; an entry it finds by another name (in another
  // case, or by the volume's short name, which the listing may give another entry) is left to
  // the directory's names. A name is never a pattern: one that holds a character the system
  // takes as a wildcard (* ? < > ") names nothing.
  Answer<std::unique_ptr<HostDirectory>> open_child(HostDirectory& dir,
                                                    std::string_view name) override;
  Answer<std::unique_ptr<HostDirectory>> open_parent(HostDirectory& dir) override;
  std::unique_ptr<DirectoryListing> list(HostDirectory& dir) override;
  std::optional<EntryFacts> entry_facts(HostDirectory& dir, std::string_view name) override;
  void note_searched(const HostDirectory* dir) override;
  // GetDiskFreeSpaceExW: free to the caller, and total.
  Answer<DriveSpace> space(uint16_t drive) override;

 private:
  // The absolute long path of a drive's current directory (0: the current drive's).
  Answer<std::wstring> current_long_path(uint16_t drive);

  std::optional<std::wstring> searched_;  // the directory searched last, and found
  uint16_t selected_ = 0;                 // the drive selected; 0: the working directory's
};

// The drive services of every drive letter, over the system's file systems.
class WindowsDrives : public TreeDrives {
 public:
  WindowsDrives() : TreeDrives(tree_) {}

 private:
  WindowsTree tree_;
};
