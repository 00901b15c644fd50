// The portable release archive, as a user of another Linux system meets it: one folder holding
// the program, its manual page, the README and the licence; a program that needs only the C
// library, and lists a directory in a root that holds nothing else.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"

namespace {

const std::string ARCHIVE = CORVANE_ARCHIVE;
const std::string FOLDER = CORVANE_ARCHIVE_FOLDER;

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The archive unpacked into a directory of the test's own.
struct Unpacked {
  TempDir tmp;
  Unpacked() {
    if (!std::filesystem::exists(ARCHIVE))
      throw std::runtime_error(ARCHIVE + " is not there: make it first (cpack --preset portable)");
    ShellResult tar = run_shell("tar -xzf " + quote(ARCHIVE) + " -C " + quote(tmp.path()));
    if (tar.status != 0) throw std::runtime_error("tar: " + tar.err);
  }
  std::string program() const { return tmp.path() + "/" + FOLDER + "/corvane"; }
};

TEST(PortableArchive, HoldsOneFolderWithTheProgramItsManualReadmeAndLicence) {
  ASSERT_TRUE(std::filesystem::exists(ARCHIVE)) << "make it first: cpack --preset portable";
  ShellResult list = run_shell("tar -tzf " + quote(ARCHIVE));
  ASSERT_EQ(list.status, 0) << list.err;
  std::set<std::string> entries;
  for (const std::string& entry : lines(list.out)) entries.insert(entry);
  entries.erase(FOLDER + "/");  // an entry of its own or not, as the archiver chose
  const std::set<std::string> expected = {FOLDER + "/corvane", FOLDER + "/corvane.1",
                                          FOLDER + "/README.md", FOLDER + "/LICENSE"};
  EXPECT_EQ(entries, expected);

  Unpacked unpacked;
  EXPECT_EQ(access(unpacked.program().c_str(), X_OK), 0);
  ShellResult version = run_shell(quote(unpacked.program()) + " --version");
  EXPECT_TRUE(version.out.starts_with("corvane " CORVANE_VERSION "\n")) << version.out;
  // The manual page is the built one, its version filled in.
  ShellResult page =
      run_shell("head -n 1 " + quote(unpacked.tmp.path() + "/" + FOLDER) + "/corvane.1");
  EXPECT_NE(page.out.find("\"corvane " CORVANE_VERSION "\""), std::string::npos) << page.out;
}

// Libraries by the names the program asks the dynamic loader for (ELF DT_NEEDED).
std::set<std::string> needed_libraries(const std::string& program) {
  ShellResult dynamic = run_shell("LC_ALL=C readelf -d " + quote(program));
  std::set<std::string> needed;
  for (const std::string& line : lines(dynamic.out)) {
    size_t open = line.find("(NEEDED)");
    if (open == std::string::npos) continue;
    size_t start = line.find('[', open), end = line.find(']', open);
    needed.insert(line.substr(start + 1, end - start - 1));
  }
  return needed;
}

TEST(PortableArchive, TheProgramNeedsOnlyTheCLibrary) {
  if (run_shell("command -v readelf").status != 0) GTEST_SKIP() << "readelf is not installed";
  Unpacked unpacked;
  std::set<std::string> needed = needed_libraries(unpacked.program());
  EXPECT_TRUE(needed.contains("libc.so.6"));
  for (const std::string& library : needed)
    EXPECT_TRUE(library == "libc.so.6" || library.starts_with("ld-linux"))
        << library << ": not the C library or its loader";
}

// The files the loader maps for program here (as ldd names them): the C library and the loader.
std::vector<std::string> loaded_files(const std::string& program) {
  ShellResult ldd = run_shell("ldd " + quote(program));
  std::vector<std::string> files;
  for (const std::string& line : lines(ldd.out)) {
    size_t arrow = line.find("=> ");
    size_t start = arrow == std::string::npos ? line.find('/') : arrow + 3;
    if (start == std::string::npos || line[start] != '/') continue;  // the kernel's own vDSO
    files.push_back(line.substr(start, line.find(" (", start) - start));
  }
  return files;
}

// The start of a command line that runs a command with root as its root directory: chroot as
// root, else unshare in a user namespace of its own (each by its full path, so that it runs in
// an environment without PATH); empty where this process may do neither.
std::string in_root(const std::string& root) {
  const char* way = geteuid() == 0 ? "chroot " : "unshare --map-root-user --root=";
  if (run_shell(std::string(way) + "/ true").status != 0) return "";
  std::string tool = std::string(way).substr(0, std::string(way).find(' '));
  std::string path = run_shell("command -v " + tool).out;
  path.erase(path.find_last_not_of('\n') + 1);
  return quote(path) + std::string(way).substr(tool.size()) + quote(root) + " ";
}

TEST(PortableArchive, ListsADirectoryInARootOfOnlyTheCLibraryAndTheLoader) {
  Unpacked unpacked;
  const std::string root = unpacked.tmp.path() + "/root";
  std::string run_in_root = in_root(root);
  if (run_in_root.empty()) GTEST_SKIP() << "changing the root directory is not allowed here";
  std::vector<std::string> files = loaded_files(unpacked.program());
  ASSERT_EQ(files.size(), 2u) << "the C library and the loader, nothing else";
  std::filesystem::create_directories(root);
  for (const std::string& file : files) {
    std::filesystem::path copy = root + file;
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(std::filesystem::canonical(file), copy);
  }
  std::filesystem::copy_file(unpacked.program(), root + "/corvane");
  unpacked.tmp.dir("root/data/sub");
  unpacked.tmp.file("root/data/notes.txt", 5);

  ShellResult run = run_shell("env -i TERM=dumb LANG=C.UTF-8 " + run_in_root + "/corvane /data");
  EXPECT_EQ(exit_code(run.status), 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("C:\\DATA\\*.*"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("SUB          <DIR>"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("NOTES   .TXT         5"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" in   4 Files."), std::string::npos) << run.out;
}

}  // namespace
