/*
 * Carries errno from a failed host call to a service code, with the system's text added only where
 * no code fits.
 */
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
  switch (error.code) {
    case 0: return Failure{};
    case EACCES:
    case EPERM: return Failure{ERROR_ACCESS_DENIED, {}};
    case ENOMEM: return Failure{ERROR_NOT_ENOUGH_MEMORY, {}};
    case ENOENT: return Failure{ERROR_PATH_NOT_FOUND, {}};
    case ENOTDIR: return Failure{ERROR_DIRECTORY, {}};
    case ELOOP: return Failure{ERROR_CANT_RESOLVE_FILENAME, {}};
    case ENAMETOOLONG: return Failure{ERROR_FILENAME_EXCED_RANGE, {}};
    case EIO: return Failure{ERROR_READ_FAULT, {}};
    case ENOMEDIUM: return Failure{ERROR_NOT_READY, {}};
    default: return Failure{ERROR_GEN_FAILURE, system_words(error.code) + " (" + error.call + ")"};
  }
}
