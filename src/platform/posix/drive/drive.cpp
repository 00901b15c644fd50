/*
 * Answers drive calls for a single drive, number 3, from the host's directories. find resolves the
 * directory part of a spec, takes the names from the cache or reads them, and turns them into a
 * search; current_directory works through the same cache. find also keeps the searched directory's
 * statvfs figures, and a later space call reports those rather than the working directory's, so
 * the order of the two calls matters.
 */
#include "drive.h"

#include <sys/stat.h>

#include <cerrno>

#include "host_error.h"
#include "pipelined_read.h"
#include "resolve.h"
#include "search_policy.h"
#include "selected_read.h"

namespace {

constexpr uint16_t DRIVE_C = 3;

}  // namespace

Answer<std::unique_ptr<DirectorySearch>> PosixDrives::find(std::string_view spec, uint16_t attr) {
  // Cleared first, so that after a find that fails early space falls back to the working
  // directory.
  searched_fs_.reset();
  SpecParts parts = split_spec(spec);
  if (parts.drive != 0 && parts.drive != 'C' && parts.drive != 'c')
    return {nullptr, ERROR_INVALID_DRIVE};
  HostResult<Fd> dir = resolve_directory(parts.directory, cache_);
  if (!dir.ok()) return failure_of(*dir.error);
  int fd = dir.value.get();
  struct stat st;
  if (fstat(fd, &st) != 0) return failure_of(HostError::from_errno("fstat"));
  if (st.st_nlink == 0) return failure_of(HostError{"fstat", ENOENT});  // removed
  struct statvfs fs;
  if (fstatvfs(fd, &fs) == 0) searched_fs_ = fs;
  if (!readable(fd)) return failure_of(HostError{"open", EACCES});
  const bool with_dots = !is_root(fd);
  // The search holds what it lists; the names themselves, most of the memory a large directory
  // takes, are let go with it, as nothing later in a run reads them.
  std::shared_ptr<DirNames> names = cache_.take(fd);
  std::unique_ptr<ListedSearch> search;
  if (!names && selects_every_entry(parts.final_component)) {
    // The usual listing of a directory not read before: its metadata is read as its names are.
    names = std::make_shared<DirNames>();
    search = read_every_entry(fd, *names, attr, with_dots);
  } else {
    if (!names) names = std::make_shared<DirNames>(read_dir_names(fd));
    search = read_selected(fd, *names, parts.final_component, attr, with_dots);
  }
  // A read that failed part of the way still gives a search over the names it got; the call fails
  // here only when there are none.
  if (names->error && names->size() == 0) return failure_of(*names->error);
  return {std::move(search), NO_ERROR};
}

uint16_t PosixDrives::current_drive() { return DRIVE_C; }

// Bit 0 stands for drive 1, so drive 3 gives 1 << 2, which is 4.
uint32_t PosixDrives::drive_map() { return 1u << (DRIVE_C - 1); }

uint16_t PosixDrives::select_drive(uint16_t drive) {
  return drive == DRIVE_C ? NO_ERROR : ERROR_INVALID_DRIVE;
}

Answer<std::string> PosixDrives::current_directory(uint16_t drive) {
  if (drive != 0 && drive != DRIVE_C) return {{}, ERROR_INVALID_DRIVE};
  HostResult<std::string> name = working_directory_name(cache_);
  if (!name.ok()) return failure_of(*name.error);
  return {name.value, NO_ERROR};
}

Answer<DriveSpace> PosixDrives::space(uint16_t drive) {
  if (drive != 0 && drive != DRIVE_C) return {{}, ERROR_INVALID_DRIVE};
  struct statvfs fs;
  if (searched_fs_) {
    fs = *searched_fs_;
  } else if (statvfs(".", &fs) != 0) {
    return failure_of(HostError::from_errno("statvfs"));
  }
  DriveSpace figures;
  figures.file_system_id = static_cast<uint32_t>(fs.f_fsid);
  // f_blocks and f_bavail count units of f_frsize; f_bsize stands in where that is zero.
  figures.unit_bytes = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  figures.units = fs.f_blocks;
  figures.units_available = fs.f_bavail;
  return {figures, NO_ERROR};
}
