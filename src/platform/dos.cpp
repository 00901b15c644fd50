// The control-program services: the calling convention (records, lengths, handles, overflow
// codes) kept here once, over the installed drive backend, which answers in values.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "installed.h"
#include "search_progress.h"
#include "services.h"

namespace {

// The searches under way, by handle.
std::map<HDIR, std::unique_ptr<DirectorySearch>> searches;

// A drive backend's failure as a service result, said where the caller asked why.
uint16_t reported(const Failure& failure, Failure* why) {
  // A null why is allowed. The caller's Failure is written only for a real failure, so it keeps
  // whatever it held before a call that succeeds.
  if (why && failure.code != NO_ERROR) *why = failure;
  return failure.code;
}

// Where new_handle starts looking; it is not set back when searches close or are forgotten.
HDIR next_handle = 1;

// What a search's progress is told to, where anything is.
std::function<void(uint64_t)> progress_note;

// Returns a handle that no open search holds. Stepping past the one returned keeps a handle just
// closed from being given straight to the next search.
HDIR new_handle() {
  while (searches.count(next_handle) || next_handle == HDIR_CREATE || next_handle == 0)
    ++next_handle;
  return next_handle++;
}

// Copies the entry out at once, because its name is a view that lasts only until the search's next
// call.
void fill(FILEFINDBUF* buffer, const FoundEntry& entry) {
  FILEFINDBUF found;
  found.attrFile = entry.attr;
  found.cbFile = entry.size;
  found.fdateLastWrite = entry.date;
  found.ftimeLastWrite = entry.time;
  // A longer name is cut to leave room for the terminator, which cchName does not count.
  size_t length = std::min(entry.name.size(), sizeof found.achName - 1);
  found.cchName = static_cast<uint8_t>(length);
  std::memcpy(found.achName, entry.name.data(), length);
  found.achName[length] = '\0';
  *buffer = found;
}

// Whether a buffer of length bytes has room for count records, at least one.
bool holds(uint16_t length, uint16_t count) {
  // The product is taken in size_t so that a large count cannot wrap round and seem to fit a small
  // buffer.
  return count > 0 && length >= size_t{count} * sizeof(FILEFINDBUF);
}

// Places the search's next entries in buffer, at most room of them; how many it placed.
uint16_t fill_block(DirectorySearch& search, FILEFINDBUF* buffer, uint16_t room) {
  uint16_t placed = 0;
  for (; placed < room; ++placed) {
    std::optional<FoundEntry> entry = search.next();
    // A search that runs out gives a short block: with room for 10 and 3 entries left it places 3,
    // and the next call places 0, which the callers report as ERROR_NO_MORE_FILES.
    if (!entry) break;
    fill(buffer + placed, *entry);
  }
  return placed;
}

}  // namespace

// Destroys the searches still open; their handles then get ERROR_INVALID_HANDLE.
void forget_searches() { searches.clear(); }

std::string describe_error(uint16_t code) {
  switch (code) {
    case NO_ERROR: return "No error";
    case ERROR_FILE_NOT_FOUND: return "No such file";
    case ERROR_PATH_NOT_FOUND: return "No such directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_INVALID_HANDLE: return "Invalid search handle";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory";
    case ERROR_INVALID_DRIVE: return "No such drive";
    case ERROR_NO_MORE_FILES: return "No more entries";
    case ERROR_NOT_READY: return "Drive not ready";
    case ERROR_READ_FAULT: return "Input/output error";
    case ERROR_INVALID_PARAMETER: return "Invalid parameter";
    case ERROR_BUFFER_OVERFLOW: return "Name too long";
    case ERROR_FILENAME_EXCED_RANGE: return "Name too long";
    case ERROR_DIRECTORY: return "Not a directory";
    case ERROR_CANT_RESOLVE_FILENAME: return "Too many levels of symbolic links";
    case ERROR_KBD_NO_INPUT: return "No keyboard input";
    default: return "General failure";
  }
}

std::string failure_reason(const Failure& failure) {
  // A backend's own words count only for ERROR_GEN_FAILURE, whose fixed text says little; any
  // other code keeps its text from describe_error.
  if (failure.code != ERROR_GEN_FAILURE || failure.words.empty())
    return describe_error(failure.code);
  return failure.call.empty() ? failure.words : failure.words + " (" + failure.call + ")";
}

uint16_t DosFindFirst(const SearchRequest& spec, HDIR* handle, uint16_t attr, FILEFINDBUF* buffer,
                      uint16_t length, uint16_t* count, Failure* failure, bool* named_entry) {
  // On entry *count is the number of records wanted and *handle must be HDIR_CREATE. A refusal
  // here leaves every output as it was, failure included.
  if (!holds(length, *count) || *handle != HDIR_CREATE) return ERROR_INVALID_PARAMETER;
  // The room is saved before *count is cleared, so each later failure reports no entries.
  const uint16_t room = *count;
  *count = 0;
  Answer<std::unique_ptr<DirectorySearch>> search = [&] {
    // The ticker lives only as long as this lambda, so progress covers the find call and has ended
    // before the result is looked at. A display that is not live gets no note.
    ProgressTicker ticker(installed_backends().display->live() ? progress_note : nullptr);
    return installed_backends().drives->find(spec, attr);
  }();
  if (!search.ok()) return reported(search.failure(), failure);
  // Set before the block is filled, so the caller learns it even when no entry is found.
  if (named_entry) *named_entry = search.value()->named_entry();
  *count = fill_block(*search.value(), buffer, room);
  // No handle is given out here: *handle stays HDIR_CREATE, the search is destroyed on return and
  // there is nothing to close.
  if (*count == 0) return ERROR_NO_MORE_FILES;
  *handle = new_handle();
  // The table owns the search from here until DosFindClose or forget_searches.
  searches[*handle] = std::move(search.value());
  return NO_ERROR;
}

// The note is picked up by the next DosFindFirst; an empty function turns progress off.
void set_search_progress(std::function<void(uint64_t)> note) { progress_note = std::move(note); }

uint16_t DosFindNext(HDIR handle, FILEFINDBUF* buffer, uint16_t length, uint16_t* count) {
  if (!holds(length, *count)) return ERROR_INVALID_PARAMETER;
  const uint16_t room = *count;
  *count = 0;
  auto it = searches.find(handle);
  if (it == searches.end()) return ERROR_INVALID_HANDLE;
  *count = fill_block(*it->second, buffer, room);
  // Reaching the end does not close the search; the handle stays valid until DosFindClose.
  return *count == 0 ? ERROR_NO_MORE_FILES : NO_ERROR;
}

uint16_t DosFindClose(HDIR handle) {
  return searches.erase(handle) == 1 ? NO_ERROR : ERROR_INVALID_HANDLE;
}

uint16_t DosQCurDisk(uint16_t* drive, uint32_t* drive_map) {
  Drives& drives = *installed_backends().drives;
  *drive = drives.current_drive();
  *drive_map = drives.drive_map();
  return NO_ERROR;
}

uint16_t DosSelectDisk(uint16_t drive) { return installed_backends().drives->select_drive(drive); }

uint16_t DosQCurDir(uint16_t drive, char* buffer, uint16_t* length, Failure* failure) {
  Answer<std::string> current = installed_backends().drives->current_directory(drive);
  if (!current.ok()) return reported(current.failure(), failure);
  const std::string& text = current.value();
  // *length is the buffer's size on entry, terminator included, and the text's length without it
  // on success. For the 7 characters of DOS\BIN a size of 7 overflows and sets *length to 8, the
  // size to retry with; a size of 8 succeeds and sets it to 7.
  if (text.size() + 1 > *length) {
    *length = static_cast<uint16_t>(std::min<size_t>(text.size() + 1, 0xFFFF));
    return reported(Failure{ERROR_BUFFER_OVERFLOW}, failure);
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<uint16_t>(text.size());
  return NO_ERROR;
}

uint16_t DosQFSInfo(uint16_t drive, uint16_t level, FSALLOCATE* info, uint16_t length) {
  if (level != 1 || length != sizeof(FSALLOCATE)) return ERROR_INVALID_PARAMETER;
  *info = FSALLOCATE{};
  Answer<DriveSpace> space = installed_backends().drives->space(drive);
  // The record was cleared before the drive was asked, so a failure leaves it all zeros.
  if (!space.ok()) return space.error();
  const DriveSpace& figures = space.value();
  info->idFileSystem = figures.file_system_id;
  // Sectors of 512 bytes where the unit is made of them, else one sector the size of the unit.
  if (figures.unit_bytes % 512 == 0 || figures.unit_bytes > 0xFFFF) {
    // A unit of 4096 bytes becomes 8 sectors of 512.
    info->cbSector = 512;
    info->cSectorUnit = static_cast<uint32_t>(figures.unit_bytes / 512);
  } else {
    // A unit of 1000 bytes becomes one sector of 1000; the test above lets only sizes that fit the
    // 16 bits of cbSector come here.
    info->cbSector = static_cast<uint16_t>(figures.unit_bytes);
    info->cSectorUnit = 1;
  }
  info->cUnit = figures.units;
  info->cUnitAvail = figures.units_available;
  return NO_ERROR;
}

uint16_t DosGetDateTime(DATETIME* now) { return installed_backends().system->date_time(now); }

uint16_t DosMemAvail(uint64_t* bytes) {
  return installed_backends().system->memory_available(bytes);
}

uint16_t DosPutMessage(std::string_view line) {
  return installed_backends().system->put_message(line);
}

std::string cp437_from_host(std::string_view text) {
  return installed_backends().system->cp437_from_host(text);
}

ShellConvention shell_convention() { return installed_backends().system->shell_convention(); }

PathForms path_forms() { return installed_backends().system->path_forms(); }

uint16_t DosQSysInfo(uint16_t index, uint32_t* value) {
  // The path length is the one figure answered; for another index *value is left unchanged.
  if (index != QSV_MAX_PATH_LENGTH) return ERROR_INVALID_PARAMETER;
  *value = installed_backends().system->max_path_length();
  return NO_ERROR;
}
