// A write to standard output that fails ends the run with status 2 and a message after the
// program's own messages, which are never dropped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "pty_run.h"
#include "temp_dir.h"

namespace {

const std::string BINARY = CORVANE_BINARY;

TEST(OutputFailure, AFullDiskKeepsTheMessagesHeldBack) {
  std::string parent = unprivileged_parent();
  if (parent.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the temporary directory";
  TempDir tmp(parent);
  chmod(tmp.path().c_str(), 0755);
  tmp.dir("locked");
  chmod((tmp.path() + "/locked").c_str(), 0);  // its owner cannot read it either
  // Root reads every directory: it runs the program as a user who is not root.
  const std::string as_user =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  ShellResult run =
      run_shell("cd '" + tmp.path() + "' && " + as_user + BINARY + " LOCKED > /dev/full");
  EXPECT_EQ(WEXITSTATUS(run.status), 2);
  size_t held = run.err.find("LOCKED\\: Permission denied");
  size_t failed = run.err.find("cannot write to standard output: No space left on device");
  EXPECT_NE(held, std::string::npos) << run.err;
  EXPECT_NE(failed, std::string::npos) << run.err;
  EXPECT_LT(held, failed) << run.err;
}

}  // namespace
