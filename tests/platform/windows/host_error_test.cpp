// The system's errors as the services' failures.
#include "host_error.h"

#include <gtest/gtest.h>

#include "services.h"

namespace {

TEST(WindowsErrors, ADriveWithoutItsMediumIsNotReady) {
  // With SEM_FAILCRITICALERRORS a search of an empty card reader or DVD drive fails with
  // ERROR_NOT_READY instead of bringing up the system's "No disk" dialog.
  EXPECT_EQ(failure_of(21, "FindFirstFileExW").code, ERROR_NOT_READY);
  EXPECT_EQ(describe_error(ERROR_NOT_READY), "Drive not ready");
}

}  // namespace
