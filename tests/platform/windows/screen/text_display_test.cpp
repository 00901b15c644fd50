// Text mode's writes to a pipe or a file.
#include "text_display.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsTextMode, AReaderGoneIsNoFailure) {
  // A pipe whose reader closed it: ERROR_BROKEN_PIPE, ERROR_NO_DATA on Windows, and
  // ERROR_PIPE_NOT_CONNECTED under Wine. A full disk is a failure.
  for (DWORD error : {109ul, 232ul, 233ul}) EXPECT_TRUE(reader_gone(error)) << error;
  for (DWORD error : {5ul, 6ul, 112ul}) EXPECT_FALSE(reader_gone(error)) << error;
}

}  // namespace
