// What a failure of the host reads as in a message, held to the same line on both hosts: each
// row is one failure, by the errno a POSIX call leaves and the code a Windows call returns.
#include <gtest/gtest.h>

#include <cerrno>

#include "host_error.h"
#include "services.h"

namespace {

#ifdef _WIN32
#define POSIX_ERRNO(e) 0
#else
#define POSIX_ERRNO(e) e
#endif

// The words a message gives a failure, after "cannot read C:\...\: ".
std::string line_of(const Failure& failure) { return failure_reason(failure); }

Failure host_failure(int posix_errno, unsigned long windows_code) {
#ifdef _WIN32
  (void)posix_errno;
  return failure_of(static_cast<DWORD>(windows_code), "FindFirstFileExW");
#else
  (void)windows_code;
  return failure_of(HostError{"openat", posix_errno});
#endif
}

TEST(FailureLines, TheSameFailureReadsTheSameOnEveryHost) {
  struct Row {
    const char* line;
    int posix_errno;
    unsigned long windows_code;
  };
  const Row rows[] = {
      {"No such directory", POSIX_ERRNO(ENOENT), 3},                    // ERROR_PATH_NOT_FOUND
      {"No such directory", POSIX_ERRNO(ENOENT), 2},                    // ERROR_FILE_NOT_FOUND
      {"Permission denied", POSIX_ERRNO(EACCES), 5},                    // ERROR_ACCESS_DENIED
      {"Not a directory", POSIX_ERRNO(ENOTDIR), 267},                   // ERROR_DIRECTORY
      {"Too many levels of symbolic links", POSIX_ERRNO(ELOOP), 1921},  // CANT_RESOLVE_FILENAME
      {"Input/output error", POSIX_ERRNO(EIO), 1117},                   // ERROR_IO_DEVICE
      {"Name too long", POSIX_ERRNO(ENAMETOOLONG), 206},                // FILENAME_EXCED_RANGE
      {"Not enough memory", POSIX_ERRNO(ENOMEM), 8},                    // NOT_ENOUGH_MEMORY
      {"Drive not ready", POSIX_ERRNO(ENOMEDIUM), 21},                  // ERROR_NOT_READY
  };
  for (const Row& row : rows)
    EXPECT_EQ(line_of(host_failure(row.posix_errno, row.windows_code)), row.line) << row.line;
}

TEST(FailureLines, AFailureNoCodeNamesIsToldInTheSystemsWords) {
  // A stale network file handle; a system without the resources for the call.
  Failure failure = host_failure(POSIX_ERRNO(ESTALE), 1450);
  EXPECT_EQ(failure.code, ERROR_GEN_FAILURE);
  std::string line = line_of(failure);
  EXPECT_NE(line, "General failure");
#ifdef _WIN32
  EXPECT_TRUE(line.ends_with(" (FindFirstFileExW)")) << line;
#else
  EXPECT_EQ(line, "Stale file handle (openat)");
#endif
}

}  // namespace
