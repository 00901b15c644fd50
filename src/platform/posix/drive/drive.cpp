#include "drive.h"

#include <sys/stat.h>

#include <cerrno>

#include "directory_search.h"
#include "host_error.h"
#include "resolve.h"

namespace {

constexpr uint16_t DRIVE_C = 3;

template <typename T>
Answer<T> failure(const HostError& error) {
  return Answer<T>{T{}, service_code(error)};
}

}  // namespace

Answer<std::unique_ptr<DirectorySearch>> HostDrives::find(std::string_view spec, uint16_t attr) {
  using Found = std::unique_ptr<DirectorySearch>;
  searched_fs_.reset();
  if (spec.size() >= 2 && spec[1] == ':') {
    if (spec[0] != 'C' && spec[0] != 'c') return {nullptr, ERROR_INVALID_DRIVE};
    spec.remove_prefix(2);
  }
  size_t cut = spec.find_last_of("\\/");
  std::string_view directory =
      cut == std::string_view::npos ? std::string_view{} : spec.substr(0, cut + 1);
  std::string_view final_component = cut == std::string_view::npos ? spec : spec.substr(cut + 1);

  HostResult<Fd> dir = resolve_directory(directory, cache_);
  if (!dir.ok()) return failure<Found>(*dir.error);
  int fd = dir.value.get();
  struct stat st;
  if (fstat(fd, &st) != 0) return failure<Found>(HostError::from_errno("fstat"));
  if (st.st_nlink == 0) return failure<Found>(HostError{"fstat", ENOENT});  // removed
  struct statvfs fs;
  if (fstatvfs(fd, &fs) == 0) searched_fs_ = fs;
  if (!readable(fd)) return failure<Found>(HostError{"open", EACCES});
  // The search holds what it lists; the names themselves, most of the memory a large directory
  // takes, are let go with it, as nothing later in a run reads them.
  std::shared_ptr<DirNames> names = cache_.take(fd);
  Found search;
  if (!names && selects_every_entry(final_component)) {
    // The usual listing of a directory not read before: its metadata is read as its names are.
    names = std::make_shared<DirNames>();
    search = search_while_reading(fd, *names, attr, !is_root(fd));
  } else {
    if (!names) names = std::make_shared<DirNames>(read_dir_names(fd));
    search = search_directory(fd, *names, final_component, attr, !is_root(fd));
  }
  if (names->error && names->size() == 0) return failure<Found>(*names->error);
  return {std::move(search), NO_ERROR};
}

uint16_t HostDrives::current_drive() { return DRIVE_C; }

uint32_t HostDrives::drive_map() { return 1u << (DRIVE_C - 1); }

uint16_t HostDrives::select_drive(uint16_t drive) {
  return drive == DRIVE_C ? NO_ERROR : ERROR_INVALID_DRIVE;
}

Answer<std::string> HostDrives::current_directory(uint16_t drive) {
  if (drive != 0 && drive != DRIVE_C) return {{}, ERROR_INVALID_DRIVE};
  HostResult<std::string> name = working_directory_name(cache_);
  if (!name.ok()) return {{}, ERROR_PATH_NOT_FOUND};
  return {name.value, NO_ERROR};
}

Answer<DriveSpace> HostDrives::space(uint16_t drive) {
  if (drive != 0 && drive != DRIVE_C) return {{}, ERROR_INVALID_DRIVE};
  struct statvfs fs;
  if (searched_fs_) {
    fs = *searched_fs_;
  } else if (statvfs(".", &fs) != 0) {
    return failure<DriveSpace>(HostError::from_errno("statvfs"));
  }
  DriveSpace figures;
  figures.file_system_id = static_cast<uint32_t>(fs.f_fsid);
  figures.unit_bytes = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  figures.units = fs.f_blocks;
  figures.units_available = fs.f_bavail;
  return {figures, NO_ERROR};
}
