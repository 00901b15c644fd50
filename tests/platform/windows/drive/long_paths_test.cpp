// The drives of paths, and the forms of them the calls are given.
#include "long_paths.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsPaths, DrivesOfPathsAndTheFormsTheCallsAreGiven) {
  EXPECT_EQ(drive_of(L"C:\\Users"), 3);
  EXPECT_EQ(drive_of(L"d:\\"), 4);
  // A network directory, as PowerShell allows for a working directory: on no drive.
  EXPECT_EQ(drive_of(L"\\\\server\\share\\dir"), 0);
  EXPECT_EQ(drive_of(L"\\\\?\\UNC\\server\\share"), 0);
  // The free-space calls fail past 260 characters on a path without the extended form.
  EXPECT_EQ(space_query_path(L"C:\\"), L"\\\\?\\C:\\");
  EXPECT_EQ(space_query_path(L"C:\\a\\b"), L"\\\\?\\C:\\a\\b\\");
  EXPECT_EQ(space_query_path(L"\\\\server\\share\\d"), L"\\\\?\\UNC\\server\\share\\d\\");
}

}  // namespace
