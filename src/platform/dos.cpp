// The control-program services: checks of the callers' records, then the installed backends.
#include <cstring>

#include "installed.h"
#include "services.h"

std::string_view describe_error(uint16_t code) {
  switch (code) {
    case NO_ERROR: return "No error";
    case ERROR_FILE_NOT_FOUND: return "No such file";
    case ERROR_PATH_NOT_FOUND: return "No such directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_INVALID_HANDLE: return "Invalid search handle";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory";
    case ERROR_INVALID_DRIVE: return "No such drive";
    case ERROR_NO_MORE_FILES: return "No more entries";
    case ERROR_READ_FAULT: return "Input/output error";
    case ERROR_INVALID_PARAMETER: return "Invalid parameter";
    case ERROR_BUFFER_OVERFLOW: return "Name too long";
    case ERROR_KBD_NO_INPUT: return "No keyboard input";
    default: return "General failure";
  }
}

uint16_t DosFindFirst(const char* spec, HDIR* handle, uint16_t attr, FILEFINDBUF* buffer,
                      uint16_t length, uint16_t* count, uint32_t reserved) {
  if (length != sizeof(FILEFINDBUF) || *count != 1 || reserved != 0 || *handle != HDIR_CREATE)
    return ERROR_INVALID_PARAMETER;
  return installed_backends().drives->find_first(spec, handle, attr, buffer, count);
}

uint16_t DosFindNext(HDIR handle, FILEFINDBUF* buffer, uint16_t length, uint16_t* count) {
  if (length != sizeof(FILEFINDBUF) || *count != 1) return ERROR_INVALID_PARAMETER;
  return installed_backends().drives->find_next(handle, buffer, count);
}

uint16_t DosFindClose(HDIR handle) { return installed_backends().drives->find_close(handle); }

uint16_t DosQCurDisk(uint16_t* drive, uint32_t* drive_map) {
  return installed_backends().drives->query_current_disk(drive, drive_map);
}

uint16_t DosSelectDisk(uint16_t drive) { return installed_backends().drives->select_disk(drive); }

uint16_t DosQCurDir(uint16_t drive, char* buffer, uint16_t* length) {
  return installed_backends().drives->query_current_dir(drive, buffer, length);
}

uint16_t DosQFSInfo(uint16_t drive, uint16_t level, FSALLOCATE* info, uint16_t length) {
  if (level != 1 || length != sizeof(FSALLOCATE)) return ERROR_INVALID_PARAMETER;
  *info = FSALLOCATE{};
  return installed_backends().drives->query_fs_info(drive, info);
}

uint16_t DosGetDateTime(DATETIME* now) { return installed_backends().system->date_time(now); }

uint16_t DosMemAvail(uint64_t* bytes) {
  return installed_backends().system->memory_available(bytes);
}

uint16_t DosPutMessage(std::string_view line) {
  return installed_backends().system->put_message(line);
}
