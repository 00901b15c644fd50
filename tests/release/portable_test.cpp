// The portable release archive, as a user of another Linux system meets it: one folder holding
// the program, its manual page, the README, the changelog and the licence; a program that needs
// only the C library of the version the README gives and GCC's unwinder (the static build:
// nothing), that lists a directory in a root that holds nothing else, and whose exceptions
// unwind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "completion.h"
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

// The archive unpacked into a directory of the test's own, which an unprivileged user reaches.
struct Unpacked {
  TempDir tmp{unprivileged_parent()};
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
  // Directories have entries of their own or not, as the archiver chose.
  std::erase_if(entries, [](const std::string& entry) { return entry.ends_with("/"); });
  const std::set<std::string> expected = {FOLDER + "/corvane",
                                          FOLDER + "/corvane.1",
                                          FOLDER + "/README.md",
                                          FOLDER + "/CHANGELOG.md",
                                          FOLDER + "/LICENSE",
                                          FOLDER + "/completions/corvane.bash",
                                          FOLDER + "/completions/_corvane",
                                          FOLDER + "/completions/corvane.fish"};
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

// SHA256SUMS beside the archive lists it, as sha256sum --check reads it.
TEST(PortableArchive, ItsSumIsListedBesideIt) {
  ASSERT_TRUE(std::filesystem::exists(ARCHIVE)) << "make it first: cpack --preset portable";
  const std::filesystem::path archive(ARCHIVE);
  ShellResult check =
      run_shell("cd " + quote(archive.parent_path().string()) + " && sha256sum --check SHA256SUMS");
  EXPECT_EQ(exit_code(check.status), 0) << check.out << check.err;
  EXPECT_NE(check.out.find(archive.filename().string() + ": OK\n"), std::string::npos) << check.out;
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

// The versions of the C library that program names in its version needs (ELF .gnu.version_r),
// each as its numbers: {2, 34} for GLIBC_2.34.
std::set<std::vector<int>> glibc_versions(const std::string& program) {
  ShellResult needs = run_shell("LC_ALL=C readelf -V --wide " + quote(program));
  std::set<std::vector<int>> versions;
  const std::regex name("Name: GLIBC_([0-9.]+)");
  for (std::sregex_iterator it(needs.out.begin(), needs.out.end(), name), end; it != end; ++it) {
    std::vector<int> numbers;
    std::istringstream parts((*it)[1]);
    for (std::string part; std::getline(parts, part, '.');) numbers.push_back(std::stoi(part));
    versions.insert(numbers);
  }
  return versions;
}

// The text of the README's section whose heading is given, up to the next heading, its lines
// joined by blanks.
std::string readme_section(const std::string& heading) {
  std::ifstream file(CORVANE_README);
  std::string section;
  bool inside = false;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("#"))
      inside = line == heading;
    else if (inside)
      section += line + " ";
  }
  return section;
}

#if CORVANE_STATIC
TEST(PortableArchive, TheProgramNeedsNoLibrary) {
  if (run_shell("command -v readelf").status != 0) GTEST_SKIP() << "readelf is not installed";
  Unpacked unpacked;
  EXPECT_EQ(needed_libraries(unpacked.program()), std::set<std::string>{});
  EXPECT_EQ(glibc_versions(unpacked.program()), std::set<std::vector<int>>{});
  ShellResult headers = run_shell("LC_ALL=C readelf -l --wide " + quote(unpacked.program()));
  EXPECT_EQ(headers.out.find("INTERP"), std::string::npos) << "it names a loader";
  EXPECT_NE(readme_section("### The static build").find("needs no library at all"),
            std::string::npos)
      << "the README's static build says something else";
}
#else
std::string dotted(const std::vector<int>& version) {
  std::string text;
  for (int number : version) text += (text.empty() ? "" : ".") + std::to_string(number);
  return text;
}

TEST(PortableArchive, TheProgramNeedsOnlyTheCLibraryAndGccsUnwinder) {
  if (run_shell("command -v readelf").status != 0) GTEST_SKIP() << "readelf is not installed";
  Unpacked unpacked;
  std::set<std::string> needed = needed_libraries(unpacked.program());
  EXPECT_TRUE(needed.contains("libc.so.6"));
  for (const std::string& library : needed)
    EXPECT_TRUE(library == "libc.so.6" || library.starts_with("ld-linux") ||
                library == "libgcc_s.so.1")
        << library << ": not the C library, its loader or GCC's unwinder";
}

TEST(PortableArchive, TheNewestCLibraryItNeedsIsTheOneTheReadmeGives) {
  if (run_shell("command -v readelf").status != 0) GTEST_SKIP() << "readelf is not installed";
  Unpacked unpacked;
  std::set<std::vector<int>> versions = glibc_versions(unpacked.program());
  ASSERT_FALSE(versions.empty()) << "no version of the C library named";
  const std::string newest = dotted(*versions.rbegin());
  std::smatch figure;
  const std::string section = readme_section("### The portable build");
  ASSERT_TRUE(std::regex_search(section, figure, std::regex("glibc ([0-9.]+) or later")))
      << "the README's portable build gives no version of glibc";
  EXPECT_EQ(newest, figure[1].str()) << "the README gives another glibc than the program needs";
  // Red Hat Enterprise Linux 9 and its rebuilds have 2.34, Ubuntu 22.04 has 2.35.
  EXPECT_LE(*versions.rbegin(), (std::vector<int>{2, 34})) << newest;
}
#endif

// The files the loader maps for program here (as ldd names them); none for a static program.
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

// A root holding the program and what it loads, nothing else: no locale, no configuration, no
// converters of iconv's.
TEST(PortableArchive, ListsADirectoryInARootOfOnlyTheProgramAndWhatItLoads) {
  Unpacked unpacked;
  const std::string root = unpacked.tmp.path() + "/root";
  std::string run_in_root = in_root(root);
  if (run_in_root.empty()) GTEST_SKIP() << "changing the root directory is not allowed here";
  std::vector<std::string> files = loaded_files(unpacked.program());
  std::set<std::string> loaded, needed = needed_libraries(unpacked.program());
  for (const std::string& file : files) loaded.insert(std::filesystem::path(file).filename());
  EXPECT_EQ(loaded, needed) << "what it loads is what it names";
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

// The shells' completions in the archive, installed for a user as the README says: each shell
// completes from there.
class PortableCompletion : public ::testing::TestWithParam<Shell> {};

TEST_P(PortableCompletion, CompletesWhereTheReadmeInstallsIt) {
  std::string unavailable = completion_unavailable(GetParam());
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  Unpacked unpacked;
  const std::string folder = unpacked.tmp.path() + "/" + FOLDER,
                    share = unpacked.tmp.path() + "/share";
  ShellResult install =
      run_shell("install -D -m 644 " + quote(folder + "/completions/corvane.bash") + " " +
                quote(share + "/bash-completion/completions/corvane") + " && install -D -m 644 " +
                quote(folder + "/completions/corvane.fish") + " " +
                quote(share + "/fish/vendor_completions.d/corvane.fish") +
                " && install -D -m 644 " + quote(folder + "/completions/_corvane") + " " +
                quote(share + "/zsh/site-functions/_corvane"));
  ASSERT_EQ(install.status, 0) << install.err;
  EXPECT_EQ(completion_failures(GetParam(), {folder, share}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EachShell, PortableCompletion,
                         ::testing::Values(Shell::bash, Shell::zsh, Shell::fish), shell_name);

// Where the host will not start another thread, the program's threads throw, and the exception
// is caught and the work done on the threads there are: the unwinder finds its way through the
// program (a broken one ends it at the first throw, with SIGABRT).
TEST(PortableArchive, ListsALargeDirectoryWhereNoThreadMayStart) {
  if (run_shell("command -v prlimit").status != 0) GTEST_SKIP() << "prlimit is not installed";
  Unpacked unpacked;
  const int entries = 5000;  // enough for the work to be shared among threads
  unpacked.tmp.dir("many");
  for (int i = 0; i < entries; ++i)
    unpacked.tmp.file("many/a long name " + std::to_string(i) + ".text");
  // No more processes and threads than one for the user, who has that one already (the limit
  // holds for a user who is not root).
  const std::string as_user =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  ShellResult run =
      run_shell("TERM=dumb " + as_user + "prlimit --nproc=1:1 " + quote(unpacked.program()) + " " +
                quote(unpacked.tmp.path() + "/many") + " | tail -n 1");
  EXPECT_EQ(exit_code(run.status), 0) << run.err;
  EXPECT_NE(run.out.find(" in" + std::to_string(entries + 2) + " Files."), std::string::npos)
      << run.out;
}

}  // namespace
