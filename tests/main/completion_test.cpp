// The shells' completions as cmake --install puts them in a prefix (staged, as a distribution's
// packaging stages it): each shell, finding them where it looks, completes the options and the
// names of the file system, quoted as it quotes them.
#include "completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"

namespace {

class Completion : public ::testing::TestWithParam<Shell> {};

TEST_P(Completion, CompletesFromWhereCmakeInstallPutsIt) {
  std::string unavailable = completion_unavailable(GetParam());
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  TempDir staged;
  ShellResult install = run_shell("DESTDIR=" + quote(staged.path()) + " " + CORVANE_CMAKE +
                                  " --install " + quote(CORVANE_BUILD_DIR) + " --prefix /usr");
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const std::string prefix = staged.path() + "/usr";
  // zsh looks in site-functions on RPM systems and under its own prefix, and Debian's in
  // vendor-completions.
  for (const char* zsh_dir : {"site-functions", "vendor-completions"}) {
    EXPECT_EQ(completion_failures(GetParam(), {prefix + "/bin", prefix + "/share", zsh_dir}),
              std::vector<std::string>{});
    if (GetParam() != Shell::zsh) break;
  }
}

INSTANTIATE_TEST_SUITE_P(EachShell, Completion,
                         ::testing::Values(Shell::bash, Shell::zsh, Shell::fish), shell_name);

}  // namespace
