// The Windows host as a run starts it.
#include <gtest/gtest.h>

#include <memory>

#include "host.h"
#include "win32.h"

namespace {

TEST(WindowsHost, AMissingDiskIsNeverASystemDialog) {
  SetErrorMode(0);
  std::unique_ptr<Host> host = start_host(0, nullptr);
  EXPECT_TRUE(GetErrorMode() & SEM_FAILCRITICALERRORS);
  host->finish();
}

}  // namespace
