#include "host_error.h"

#include <locale.h>
#include <string.h>

#include <cerrno>
#include <string>

#include "cp437.h"

std::string system_words(int code) {
  // Created on first use and kept for the life of the process; if that fails, strerror answers in
  // the current locale instead.
  static const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
  const char* words = plain ? strerror_l(code, plain) : strerror(code);
  return cp437_from_utf8(words ? words : "Unknown error");
}

// Nothing that could change errno may run between the failed call and this.
HostError HostError::from_errno(const char* call) { return HostError{call, errno}; }

Failure failure_of(const HostError& error) {
  uint16_t code = ERROR_GEN_FAILURE;
  switch (error.code) {
    case 0: return Failure{};
    case EACCES:
    case EPERM: code = ERROR_ACCESS_DENIED; break;
    case ENOMEM: code = ERROR_NOT_ENOUGH_MEMORY; break;
    case ENOENT: code = ERROR_PATH_NOT_FOUND; break;
    case ENOTDIR: code = ERROR_DIRECTORY; break;
    case ELOOP: code = ERROR_CANT_RESOLVE_FILENAME; break;
    case ENAMETOOLONG: code = ERROR_FILENAME_EXCED_RANGE; break;
    case EIO: code = ERROR_READ_FAULT; break;
    case ENOMEDIUM: code = ERROR_NOT_READY; break;
    default: break;
  }
  return Failure{code, error.call, system_words(error.code)};
}
