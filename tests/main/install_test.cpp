// cmake --install of this build into a prefix, and the build directory's uninstall script, as a
// user who installs into ~/.local meets them: the removal takes away what the install put
// there and nothing else, even after a package was made in the same build directory and an
// install elsewhere (both of which rewrite install_manifest.txt).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>

#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"

namespace {

const std::string BUILD = CORVANE_BUILD_DIR;

// Every path under dir, relative to it.
std::set<std::string> tree(const std::string& dir) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    paths.insert(std::filesystem::relative(entry.path(), dir).string());
  return paths;
}

// A command run with no DESTDIR of the caller's, so that the install goes into the prefix.
ShellResult run(const std::string& command) { return run_shell("env -u DESTDIR " + command); }

TEST(Install, UninstallRemovesWhatTheInstallPutThereAndNothingElse) {
  TempDir prefix, other, packages;
  // What the prefix held before: a program of another's in bin/, an empty share/.
  prefix.dir("bin");
  prefix.file("bin/other", 3);
  prefix.dir("share");
  const std::set<std::string> before = tree(prefix.path());

  ShellResult install =
      run(CORVANE_CMAKE " --install " + quote(BUILD) + " --prefix " + quote(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  std::set<std::string> installed = tree(prefix.path());
  for (const char* path :
       {"bin/corvane", "share/man/man1/corvane.1.gz", "share/doc/corvane/copyright"})
    EXPECT_TRUE(installed.contains(path)) << path;

  // Then a package, and an install elsewhere, from the same build directory.
  ShellResult package = run(CORVANE_CPACK " -G TGZ --config " +
                            quote(BUILD + "/CPackConfig.cmake") + " -B " + quote(packages.path()));
  ASSERT_EQ(package.status, 0) << package.out << package.err;
  ASSERT_EQ(
      run(CORVANE_CMAKE " --install " + quote(BUILD) + " --prefix " + quote(other.path())).status,
      0);
  const std::set<std::string> elsewhere = tree(other.path());

  ShellResult uninstall = run(quote(BUILD + "/uninstall") + " " + quote(prefix.path()));
  EXPECT_EQ(uninstall.status, 0) << uninstall.out << uninstall.err;
  EXPECT_NE(uninstall.out.find("removed " + prefix.path() + "/bin/corvane\n"), std::string::npos)
      << uninstall.out;
  EXPECT_EQ(tree(prefix.path()), before);
  EXPECT_EQ(tree(other.path()), elsewhere);

  // Nothing is left to remove there; the install elsewhere is removed by its own record.
  ShellResult again = run(quote(BUILD + "/uninstall") + " " + quote(prefix.path()));
  EXPECT_NE(again.status, 0);
  EXPECT_EQ(again.err, "uninstall: this build has installed nothing in " + prefix.path() + "\n");
  EXPECT_EQ(run(quote(BUILD + "/uninstall") + " " + quote(other.path())).status, 0);
  EXPECT_EQ(tree(other.path()), std::set<std::string>{});
}

}  // namespace
