/*
 * Answers for a single drive, number 3, from the host's file system. Directories are held as open
 * descriptors, and each step to a child or parent is an openat from the one before, so a walk
 * carries on from the directory it holds. A directory that may not be read is still opened for
 * lookups and carries the reason, which a listing of it then reports. The file system of the last
 * searched directory is kept between calls, and the space figures come from it.
 */
#include "drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "dir_read.h"
#include "file_identity.h"
#include "host_error.h"
#include "metadata.h"
#include "pipelined_read.h"
#include "working_directory.h"

namespace {

constexpr uint16_t DRIVE_C = 3;

// A directory opened for reading where allowed, else only as a place to look names up from;
// none where neither can be, errno telling why.
std::unique_ptr<HostDirectory> open_dir(int at, const char* name) {
  Fd fd(openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::optional<Failure> unread;
  if (!fd.valid() && errno == EACCES) {
    unread = failure_of(HostError{"openat", EACCES});
    // O_PATH needs no read permission on the directory itself. If this open fails too, its errno
    // is the one callers see.
    fd = Fd(openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (!fd.valid()) return nullptr;
  return std::make_unique<PosixDirectory>(std::move(fd), std::move(unread));
}

Answer<std::unique_ptr<HostDirectory>> opened(int at, const char* name) {
  std::unique_ptr<HostDirectory> dir = open_dir(at, name);
  if (!dir) return failure_of(HostError::from_errno("openat"));
  return {std::move(dir)};
}

// The cast is unchecked: dir must be a PosixDirectory.
const PosixDirectory& posix(const HostDirectory& dir) {
  return static_cast<const PosixDirectory&>(dir);
}

int fd_of(const HostDirectory& dir) { return posix(dir).fd(); }

}  // namespace

bool PosixDirectory::is_root() const { return is_root_directory(fd_.get()); }

// Only EACCES counts as impassable; a lookup failing for another reason still gives true.
bool PosixDirectory::passable() const {
  struct stat st;
  return fstatat(fd_.get(), ".", &st, 0) == 0 || errno != EACCES;
}

// Empty when fstat fails, so an empty result identifies no directory.
std::string PosixDirectory::identity() const {
  struct stat st;
  if (fstat(fd_.get(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

uint16_t PosixTree::current_drive() { return DRIVE_C; }

// Bit 0 stands for drive 1, so drive 3 gives 1 << 2, which is 4.
uint32_t PosixTree::drive_map() { return 1u << (DRIVE_C - 1); }

uint16_t PosixTree::select_drive(uint16_t drive) {
  return drive == DRIVE_C ? NO_ERROR : ERROR_INVALID_DRIVE;
}

Answer<std::unique_ptr<HostDirectory>> PosixTree::open_root(uint16_t) {
  return opened(AT_FDCWD, "/");
}

Answer<std::unique_ptr<HostDirectory>> PosixTree::open_current(uint16_t) {
  Answer<std::unique_ptr<HostDirectory>> here = opened(AT_FDCWD, ".");
  // A removed working directory can still be opened as ".", but its link count is 0.
  struct stat st;
  if (here.ok() && fstat(fd_of(*here.value()), &st) == 0 && st.st_nlink == 0)
    return failure_of(HostError{"fstat", ENOENT});  // removed
  return here;
}

Answer<std::vector<std::string>> PosixTree::current_path(uint16_t) {
  return working_directory_path();
}

Answer<std::unique_ptr<HostDirectory>> PosixTree::open_child(HostDirectory& dir,
                                                             std::string_view name) {
  // The view need not end in a null, which openat requires.
  std::string typed(name);
  std::unique_ptr<HostDirectory> child = open_dir(fd_of(dir), typed.c_str());
  if (child) return {std::move(child)};
  // A name the file system cannot hold names no entry of it either.
  if (errno == ENOENT || errno == ENAMETOOLONG || errno == EILSEQ)
    return Failure{ERROR_FILE_NOT_FOUND};
  return failure_of(HostError::from_errno("openat"));
}

Answer<std::unique_ptr<HostDirectory>> PosixTree::open_parent(HostDirectory& dir) {
  return opened(fd_of(dir), dir.is_root() ? "." : "..");
}

std::unique_ptr<DirectoryListing> PosixTree::list(HostDirectory& dir) {
  auto names = std::make_unique<PosixListing>();
  if (posix(dir).unread())
    names->failure = posix(dir).unread();
  else
    read_directory(fd_of(dir), *names);
  return names;
}

std::unique_ptr<DirectoryListing> PosixTree::list_every_entry(HostDirectory& dir,
                                                              ListedSearch& search) {
  auto names = std::make_unique<PosixListing>();
  if (posix(dir).unread())
    names->failure = posix(dir).unread();
  else
    read_every_entry(fd_of(dir), *names, search);
  return names;
}

std::optional<EntryFacts> PosixTree::entry_facts(HostDirectory& dir, std::string_view name) {
  std::string typed(name);
  LocalTimes times;
  // With no directory record at hand the type is DT_UNKNOWN, so an entry whose metadata cannot be
  // read is not marked as a directory.
  EntryFacts facts = read_entry(fd_of(dir), typed.c_str(), DT_UNKNOWN, times);
  if (facts.gone) return std::nullopt;
  return facts;
}

void PosixTree::note_searched(const HostDirectory* dir) {
  // Cleared first, so that a null dir or a failed fstatvfs leaves no figures from an earlier
  // search.
  searched_fs_.reset();
  struct statvfs fs;
  if (dir && fstatvfs(fd_of(*dir), &fs) == 0) searched_fs_ = fs;
}

Answer<DriveSpace> PosixTree::space(uint16_t) {
  struct statvfs fs;
  if (searched_fs_) {
    fs = *searched_fs_;
  } else if (statvfs(".", &fs) != 0) {
    return failure_of(HostError::from_errno("statvfs"));
  }
  DriveSpace figures;
  figures.file_system_id = static_cast<uint32_t>(fs.f_fsid);
  // f_blocks counts units of f_frsize; f_bsize stands in where that is 0.
  figures.unit_bytes = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  figures.units = fs.f_blocks;
  figures.units_available = fs.f_bavail;
  return figures;
}
