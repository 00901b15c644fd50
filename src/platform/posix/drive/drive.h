// Drive C: on the host: its root is "/", its current directory the process's working directory.
// What the host's file system answers (host_tree.h), and the drive services over it.
#pragma once

#include <sys/statvfs.h>

#include <cstdint>
#include <optional>

#include "fd.h"
#include "host_tree.h"
#include "tree_drives.h"

// A host directory, open for reading where allowed, else only as a place to look names up from.
class PosixDirectory : public HostDirectory {
 public:
  // unread: why it could not be opened for reading, where it could not.
  explicit PosixDirectory(Fd fd, std::optional<Failure> unread = std::nullopt)
      : fd_(std::move(fd)), unread_(std::move(unread)) {}
  bool is_root() const override;
  // Whether "." can be looked up in it, which needs the permission every lookup needs.
  bool passable() const override;
  // Its device and inode.
  std::string identity() const override;
  int fd() const { return fd_.get(); }
  // Why its names cannot be read, where they cannot.
  const std::optional<Failure>& unread() const { return unread_; }

 private:
  Fd fd_;
  std::optional<Failure> unread_;
};

class PosixTree : public HostTree {
 public:
  uint16_t current_drive() override;
  uint32_t drive_map() override;
  uint16_t select_drive(uint16_t drive) override;
  Answer<std::unique_ptr<HostDirectory>> open_root(uint16_t drive) override;
  Answer<std::unique_ptr<HostDirectory>> open_current(uint16_t drive) override;
  Answer<std::vector<std::string>> current_path(uint16_t drive) override;
  // By openat, which follows links: a link to a directory leads there.
  Answer<std::unique_ptr<HostDirectory>> open_child(HostDirectory& dir,
                                                    std::string_view name) override;
  // At the root, the root.
  Answer<std::unique_ptr<HostDirectory>> open_parent(HostDirectory& dir) override;
  std::unique_ptr<DirectoryListing> list(HostDirectory& dir) override;
  // The pipelined read (pipelined_read.h): the metadata read as the names arrive.
  std::unique_ptr<DirectoryListing> list_every_entry(HostDirectory& dir,
                                                     ListedSearch& search) override;
  std::optional<EntryFacts> entry_facts(HostDirectory& dir, std::string_view name) override;
  void note_searched(const HostDirectory* dir) override;
  // As df reports them: total blocks and those available to unprivileged users.
  Answer<DriveSpace> space(uint16_t drive) override;

 private:
  // The file system of the directory searched last; none: the current directory's.
  std::optional<struct statvfs> searched_fs_;
};

// The drive services of drive C:, over the host's file system.
class PosixDrives : public TreeDrives {
 public:
  PosixDrives() : TreeDrives(tree_) {}

 private:
  PosixTree tree_;
};
