/*
 * Translates Windows error codes into the program's failures: a service code to act on, with the
 * failing call's name and readable text. The table of "not there" codes is shared with lookups and
 * link checks, so a code added to it changes what those treat as missing.
 */
#include "host_error.h"

#include "cp437.h"
#include "host_text.h"

std::string system_words(DWORD error) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<LPWSTR>(&text),
      0, nullptr);
  if (length == 0)
    length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring words = length && text ? std::wstring(text, length) : std::wstring();
  // FormatMessageW allocated the buffer, so it is released with LocalFree once words holds a copy.
  if (text) LocalFree(text);
  // "Access is denied.\r\n" becomes "Access is denied"; text that trims to nothing falls back to
  // the number.
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' ||
                            words.back() == L' ' || words.back() == L'.'))
    words.pop_back();
  if (words.empty()) return "Windows error " + std::to_string(error);
  return cp437_from_utf8(utf8_from_utf16(words));
}

bool names_nothing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME: return true;
    default: return false;
  }
}

Failure failure_of(DWORD error, const char* call) {
  if (error == 0) return Failure{};
  // The default for codes the switch does not list; even ERROR_FILE_NOT_FOUND becomes
  // ERROR_PATH_NOT_FOUND here.
  uint16_t code = names_nothing(error) ? ERROR_PATH_NOT_FOUND : ERROR_GEN_FAILURE;
  switch (error) {
    case ERROR_FILENAME_EXCED_RANGE: code = ERROR_FILENAME_EXCED_RANGE; break;
    case ERROR_CANT_RESOLVE_FILENAME: code = ERROR_CANT_RESOLVE_FILENAME; break;
    case ERROR_DIRECTORY: code = ERROR_DIRECTORY; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_CANT_ACCESS_FILE: code = ERROR_ACCESS_DENIED; break;
    case ERROR_INVALID_DRIVE: code = ERROR_INVALID_DRIVE; break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: code = ERROR_NOT_ENOUGH_MEMORY; break;
    case ERROR_NOT_READY: code = ERROR_NOT_READY; break;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_IO_DEVICE: code = ERROR_READ_FAULT; break;
    default: break;
  }
  // The words come from the original error, so a sharing violation coded as ERROR_ACCESS_DENIED
  // still describes the sharing violation.
  return Failure{code, call, system_words(error)};
}
