// The Debian package and the RPM that cpack makes in this build directory, checked as a
// packager and the users of each system meet them: the same files and the same description in
// both, an RPM that installs, runs and is removed without a trace, a program hardened as Debian
// hardens its own, a package that lintian finds nothing to say against.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "completion.h"
#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"

namespace {

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

bool installed(const std::string& tool) {
  return run_shell("command -v " + quote(tool) + " >/dev/null").status == 0;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The package of this version in the build directory whose name starts with start and ends with
// end (cpack names it after the machine's architecture); empty when there is not exactly one.
std::string package(const std::string& start, const std::string& end) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(CORVANE_BUILD_DIR)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(start) && name.ends_with(end)) found.push_back(entry.path().string());
  }
  return found.size() == 1 ? found[0] : "";
}

std::string deb() { return package("corvane_" CORVANE_VERSION "_", ".deb"); }

// A field of the Debian package's control file: its first line, empty where it has none.
std::string deb_field(const std::string& file, const std::string& name) {
  std::vector<std::string> value = lines(run_shell("dpkg-deb -f " + quote(file) + " " + name).out);
  return value.empty() ? "" : value[0];
}

// Who the build was told maintains the packages, and its home page; empty where it was told none.
const std::string MAINTAINER = CORVANE_MAINTAINER;
const std::string HOMEPAGE = CORVANE_HOMEPAGE;
// Who the packages name as their maintainer: the maintainer given, or the developers by name.
const std::string PACKAGES_MAINTAINER = MAINTAINER.empty() ? "The Corvane developers" : MAINTAINER;
std::string rpm() { return package("corvane-" CORVANE_VERSION "-", ".rpm"); }

const char* const MAKE_THEM =
    "no one such package in " CORVANE_BUILD_DIR ": make them first (cpack --preset release)";

// The regular files and links of a package by path, each as its permissions (as ls shows them)
// and the SHA-256 digest of a file's contents, or where a link leads.
using Files = std::map<std::string, std::string>;

Files deb_files(const std::string& file) {
  TempDir unpacked;
  run_shell("dpkg-deb -x " + quote(file) + " " + quote(unpacked.path()));
  Files files;
  for (const std::string& line : lines(run_shell("dpkg-deb -c " + quote(file)).out)) {
    std::istringstream words(line);
    std::string mode, owner, size, date, time, path, arrow, target;
    words >> mode >> owner >> size >> date >> time >> path >> arrow >> target;
    path = path.substr(1);  // "./usr/..." is "/usr/..."
    if (mode.starts_with("l")) files[path] = mode + " -> " + target;
    if (!mode.starts_with("-")) continue;
    std::string digest = run_shell("sha256sum " + quote(unpacked.path() + path)).out;
    files[path] = mode + " " + digest.substr(0, digest.find(' '));
  }
  return files;
}

Files rpm_files(const std::string& file) {
  Files files;
  ShellResult list = run_shell(
      "rpm -qp --queryformat "
      "'[%{FILEMODES:perms}|%{FILEDIGESTS}|%{FILENAMES}|%{FILELINKTOS}\\n]' " +
      quote(file));
  for (const std::string& line : lines(list.out)) {
    std::istringstream fields(line);
    std::string mode, digest, path, target;
    std::getline(fields, mode, '|');
    std::getline(fields, digest, '|');
    std::getline(fields, path, '|');
    std::getline(fields, target);
    if (mode.starts_with("-")) files[path] = mode + " " + digest;
    if (mode.starts_with("l")) files[path] = mode + " -> " + target;
  }
  return files;
}

TEST(Packages, TheRpmHoldsTheDebianPackagesFilesButDebiansOwnZshDirectory) {
  if (!installed("rpm") || !installed("dpkg-deb")) GTEST_SKIP() << "rpm or dpkg-deb is missing";
  std::string rpm_file = rpm(), deb_file = deb();
  ASSERT_FALSE(rpm_file.empty() || deb_file.empty()) << MAKE_THEM;
  const std::string debian_zsh = "/usr/share/zsh/vendor-completions/_corvane";
  Files in_deb = deb_files(deb_file);
  for (const char* path :
       {"/usr/bin/corvane", "/usr/share/man/man1/corvane.1.gz", "/usr/share/doc/corvane/copyright",
        "/usr/share/doc/corvane/changelog.gz", "/usr/share/bash-completion/completions/corvane",
        "/usr/share/fish/vendor_completions.d/corvane.fish",
        "/usr/share/zsh/site-functions/_corvane", debian_zsh.c_str()})
    EXPECT_TRUE(in_deb.contains(path)) << path;
  in_deb.erase(debian_zsh);
  EXPECT_EQ(rpm_files(rpm_file), in_deb);
}

// The directories an RPM names are its own, removed with it: the system's and the shells' belong
// to their own packages.
TEST(Packages, TheRpmOwnsNoDirectoryButItsOwn) {
  if (!installed("rpm")) GTEST_SKIP() << "rpm is not installed";
  std::string rpm_file = rpm();
  ASSERT_FALSE(rpm_file.empty()) << MAKE_THEM;
  ShellResult list =
      run_shell("rpm -qp --queryformat '[%{FILEMODES:perms} %{FILENAMES}\n]' " + quote(rpm_file));
  std::vector<std::string> directories;
  for (const std::string& line : lines(list.out))
    if (line.starts_with("d")) directories.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(directories, std::vector<std::string>{"/usr/share/doc/corvane"}) << list.out;
}

TEST(Packages, TheRpmSaysWhatTheDebianPackageSays) {
  if (!installed("rpm") || !installed("dpkg-deb")) GTEST_SKIP() << "rpm or dpkg-deb is missing";
  std::string rpm_file = rpm(), deb_file = deb();
  ASSERT_FALSE(rpm_file.empty() || deb_file.empty()) << MAKE_THEM;
  std::vector<std::string> fields = lines(
      run_shell("rpm -qp --queryformat "
                "'%{NAME}\\n%{VERSION}\\n%{SUMMARY}\\n%{LICENSE}\\n%{PACKAGER}\\n%{URL}\\n' " +
                quote(rpm_file))
          .out);
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(fields[0], deb_field(deb_file, "Package"));
  EXPECT_EQ(fields[1], deb_field(deb_file, "Version"));
  EXPECT_EQ(fields[1], CORVANE_VERSION);
  EXPECT_EQ(fields[2], deb_field(deb_file, "Description"));  // its first line is the summary
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(fields[2].at(0)))) << fields[2];
  // The maintainer and the home page the build was given, and no home page where it was given
  // none.
  EXPECT_EQ(fields[4], PACKAGES_MAINTAINER);
  EXPECT_EQ(deb_field(deb_file, "Maintainer"), PACKAGES_MAINTAINER);
  EXPECT_EQ(fields[5], HOMEPAGE.empty() ? "(none)" : HOMEPAGE);
  EXPECT_EQ(deb_field(deb_file, "Homepage"), HOMEPAGE);
  // The Debian package names its licence in its copyright file, by the same identifier, and the
  // maintainer as its contact where there is one.
  ShellResult copyright = run_shell("dpkg-deb --fsys-tarfile " + quote(deb_file) +
                                    " | tar -xO ./usr/share/doc/corvane/copyright");
  EXPECT_NE(copyright.out.find("\nLicense: " + fields[3] + "\n"), std::string::npos)
      << copyright.out;
  if (MAINTAINER.empty())
    EXPECT_EQ(copyright.out.find("Upstream-Contact:"), std::string::npos) << copyright.out;
  else
    EXPECT_NE(copyright.out.find("\nUpstream-Contact: " + MAINTAINER + "\n"), std::string::npos)
        << copyright.out;
}

// Both packages name the libraries the program needs, each of the version its newest symbol
// needs: the Debian package by the packages that hold them, the RPM by the libraries' sonames.
// That is the C library alone: the C++ runtime is linked into the program.
TEST(Packages, BothDependOnTheLibrariesTheProgramNeeds) {
  if (!installed("rpm") || !installed("dpkg-deb")) GTEST_SKIP() << "rpm or dpkg-deb is missing";
  std::string rpm_file = rpm(), deb_file = deb();
  ASSERT_FALSE(rpm_file.empty() || deb_file.empty()) << MAKE_THEM;
  std::string depends = deb_field(deb_file, "Depends");
  EXPECT_NE(depends.find("libc6 (>= "), std::string::npos) << depends;
  EXPECT_EQ(depends.find("libstdc++"), std::string::npos) << depends;
  std::string requires_ = run_shell("rpm -qpR " + quote(rpm_file)).out;
  EXPECT_NE(requires_.find("libc.so.6(GLIBC_2.34)(64bit)\n"), std::string::npos) << requires_;
  EXPECT_EQ(requires_.find("libstdc++"), std::string::npos) << requires_;
}

// SHA256SUMS beside the packages lists each, as sha256sum --check reads it.
TEST(Packages, TheirSumsAreListedBesideThem) {
  std::string rpm_file = rpm(), deb_file = deb();
  ASSERT_FALSE(rpm_file.empty() || deb_file.empty()) << MAKE_THEM;
  ShellResult check =
      run_shell("cd " + quote(CORVANE_BUILD_DIR) + " && sha256sum --check SHA256SUMS");
  EXPECT_EQ(exit_code(check.status), 0) << check.out << check.err;
  for (const std::string& file : {rpm_file, deb_file})
    EXPECT_NE(check.out.find(std::filesystem::path(file).filename().string() + ": OK\n"),
              std::string::npos)
        << check.out;
}

// An entry of a changelog: the version, the time of its date (noon UTC, as both packages keep
// it, in seconds since the epoch), who signed it and its items as CHANGELOG.md writes them.
struct ChangelogEntry {
  std::string version;
  long long time = 0;
  std::string signed_by;
  std::string items;
  bool operator==(const ChangelogEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ChangelogEntry& entry) {
  return out << entry.version << " at " << entry.time << " by " << entry.signed_by << ":\n"
             << entry.items;
}

// The releases of CHANGELOG.md, "## [VERSION] - YYYY-MM-DD" over its items (under headings of
// their kinds, which the packages leave out), each signed by the packages' maintainer. What is
// not yet released, under "## [Unreleased]", is in no package.
std::vector<ChangelogEntry> project_changelog(const std::string& maintainer) {
  std::ifstream file(CORVANE_CHANGELOG);
  std::vector<ChangelogEntry> entries;
  for (std::string line; std::getline(file, line);) {
    int year = 0;
    unsigned month = 0, day = 0;
    char version[32];
    if (line.starts_with("## [Unreleased]")) continue;
    if (std::sscanf(line.c_str(), "## [%31[^]]] - %d-%u-%u", version, &year, &month, &day) == 4) {
      auto noon =
          std::chrono::sys_days(std::chrono::year(year) / month / day) + std::chrono::hours(12);
      long long time =
          std::chrono::duration_cast<std::chrono::seconds>(noon.time_since_epoch()).count();
      entries.push_back({version, time, maintainer, ""});
    } else if (!entries.empty() && !line.empty() && !line.starts_with("### ")) {
      entries.back().items += line + "\n";
    }
  }
  return entries;
}

TEST(Packages, BothCarryTheProjectsChangelog) {
  if (!installed("rpm") || !installed("dpkg-parsechangelog"))
    GTEST_SKIP() << "rpm or dpkg-parsechangelog is missing";
  std::string rpm_file = rpm(), deb_file = deb();
  ASSERT_FALSE(rpm_file.empty() || deb_file.empty()) << MAKE_THEM;
  const std::vector<ChangelogEntry> expected = project_changelog(PACKAGES_MAINTAINER);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected[0].version, CORVANE_VERSION);
  // The Debian changelog's signature must hold an address: a maintainer given by name alone has
  // an empty one.
  std::vector<ChangelogEntry> expected_in_deb = expected;
  if (MAINTAINER.empty())
    for (ChangelogEntry& entry : expected_in_deb) entry.signed_by += " <>";

  // The Debian package's, as dpkg reads it: its items with "  * " for "- ".
  std::vector<ChangelogEntry> in_deb;
  ShellResult deb_log = run_shell("dpkg-deb --fsys-tarfile " + quote(deb_file) +
                                  " | tar -xO ./usr/share/doc/corvane/changelog.gz | gunzip |"
                                  " dpkg-parsechangelog -l - --all --format rfc822");
  bool in_changes = false;
  for (const std::string& line : lines(deb_log.out)) {
    if (line.starts_with("Version: ")) in_deb.push_back({line.substr(9), 0, "", ""});
    if (in_deb.empty()) continue;
    if (line.starts_with("Maintainer: ")) in_deb.back().signed_by = line.substr(12);
    if (line.starts_with("Timestamp: ")) in_deb.back().time = std::stoll(line.substr(11));
    if (!line.starts_with(" ")) in_changes = line.starts_with("Changes:");
    // The field's lines: the entry's heading, blank lines as " .", then its items.
    if (!in_changes || !line.starts_with("  ")) continue;
    std::string item = line.substr(1);
    if (item.starts_with("  * ")) item = "- " + item.substr(4);
    if (item.starts_with("    ")) item = item.substr(2);
    in_deb.back().items += item + "\n";
  }
  EXPECT_EQ(in_deb, expected_in_deb);

  // The RPM's %changelog: each entry signed by the packager, with its version and release.
  std::vector<ChangelogEntry> in_rpm;
  ShellResult rpm_log = run_shell(
      "rpm -qp --queryformat '[%{CHANGELOGTIME}\n%{CHANGELOGNAME}\n%{CHANGELOGTEXT}\n\f\n]' " +
      quote(rpm_file));
  std::vector<std::string> rpm_lines = lines(rpm_log.out);
  for (size_t i = 0; i + 2 < rpm_lines.size(); ++i) {
    ChangelogEntry entry{"", std::stoll(rpm_lines[i]), rpm_lines[i + 1], ""};
    for (i += 2; i < rpm_lines.size() && rpm_lines[i] != "\f"; ++i)
      entry.items += rpm_lines[i] + "\n";
    // "NAME <ADDRESS> - VERSION-RELEASE"
    size_t version = entry.signed_by.rfind(" - ");
    if (version != std::string::npos) {
      entry.version = entry.signed_by.substr(version + 3);
      entry.version.resize(entry.version.rfind('-'));
      entry.signed_by.resize(version);
    }
    in_rpm.push_back(entry);
  }
  EXPECT_EQ(in_rpm, expected);
}

TEST(Packages, TheRpmInstallsIntoAScratchRootRunsThereAndIsRemovedCleanly) {
  if (!installed("rpm")) GTEST_SKIP() << "rpm is not installed";
  std::string rpm_file = rpm();
  ASSERT_FALSE(rpm_file.empty()) << MAKE_THEM;
  TempDir root;
  // The package database goes into the scratch root too, wherever this system's rpm keeps its
  // own.
  root.dir("var/lib/rpm");
  const std::string rpm_in_root = "rpm --root " + quote(root.path()) + " --dbpath /var/lib/rpm ";
  ShellResult install = run_shell(rpm_in_root + "--nodeps -i " + quote(rpm_file));
  if (install.status != 0 && geteuid() != 0)
    GTEST_SKIP() << "rpm cannot install into a scratch root as this user: " << install.err;
  ASSERT_EQ(exit_code(install.status), 0) << install.err;
  EXPECT_EQ(run_shell(rpm_in_root + "-q corvane").out,
            std::filesystem::path(rpm_file).stem().string() + "\n");
  const std::string program = root.path() + "/usr/bin/corvane";
  ShellResult version = run_shell(quote(program) + " --version");
  EXPECT_TRUE(version.out.starts_with("corvane " CORVANE_VERSION "\n")) << version.out;
  ShellResult listing = run_shell("TERM=dumb " + quote(program) + " " +
                                  quote(root.path() + "/usr/share/doc/corvane"));
  EXPECT_EQ(exit_code(listing.status), 0) << listing.err;
  EXPECT_NE(listing.out.find("COPYRI~1 "), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("CHANGE~1.GZ "), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find(" in   4 Files."), std::string::npos) << listing.out;

  // Removed, it leaves no file behind but the package database.
  ShellResult remove = run_shell(rpm_in_root + "-e corvane");
  EXPECT_EQ(exit_code(remove.status), 0) << remove.err;
  ShellResult left = run_shell("cd " + quote(root.path()) + " && find . -type f -o -type l");
  for (const std::string& file : lines(left.out))
    EXPECT_TRUE(file.starts_with("./var/lib/rpm/")) << file << " left by rpm -e";
  EXPECT_FALSE(std::filesystem::exists(root.path() + "/usr/share/doc/corvane"));
}

TEST(Packages, TheProgramIsHardenedAsDebianHardensItsOwn) {
  if (!installed("hardening-check")) GTEST_SKIP() << "hardening-check is not installed";
  std::string deb_file = deb();
  ASSERT_FALSE(deb_file.empty()) << MAKE_THEM;
  TempDir unpacked;
  ASSERT_EQ(run_shell("dpkg-deb -x " + quote(deb_file) + " " + quote(unpacked.path())).status, 0);
  // Stack clash protection reads "unknown" where no function has a frame large enough to probe;
  // every other check must pass.
  ShellResult check = run_shell("hardening-check " + quote(unpacked.path() + "/usr/bin/corvane"));
  EXPECT_EQ(exit_code(check.status), 0) << check.out << check.err;
  for (const char* line : {"Position Independent Executable: yes", "Stack protected: yes",
                           "Fortify Source functions: yes", "Read-only relocations: yes",
                           "Immediate binding: yes", "Control flow integrity: yes"})
    EXPECT_NE(check.out.find(line), std::string::npos) << line << "\n" << check.out;
}

// The Debian package's files unpacked (the RPM's are the same, as a test above holds): each
// shell completes from where the package puts its completion, zsh from where Debian's looks
// (vendor-completions) and where that of RPM systems looks (site-functions).
class PackagedCompletion : public ::testing::TestWithParam<Shell> {};

TEST_P(PackagedCompletion, CompletesFromWhereThePackagesPutIt) {
  std::string unavailable = completion_unavailable(GetParam());
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  if (!installed("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is missing";
  std::string deb_file = deb();
  ASSERT_FALSE(deb_file.empty()) << MAKE_THEM;
  TempDir root;
  ASSERT_EQ(run_shell("dpkg-deb -x " + quote(deb_file) + " " + quote(root.path())).status, 0);
  for (const char* zsh_dir : {"vendor-completions", "site-functions"}) {
    EXPECT_EQ(completion_failures(GetParam(),
                                  {root.path() + "/usr/bin", root.path() + "/usr/share", zsh_dir}),
              std::vector<std::string>{})
        << zsh_dir;
    if (GetParam() != Shell::zsh) break;
  }
}

INSTANTIATE_TEST_SUITE_P(EachShell, PackagedCompletion,
                         ::testing::Values(Shell::bash, Shell::zsh, Shell::fish), shell_name);

// What lintian and rpmlint may say of packages made without a maintainer's address: that the
// maintainer has none.
bool said_of_no_address(const std::string& line) {
  if (!MAINTAINER.empty()) return false;
  for (const char* tag :
       {": malformed-contact Maintainer ", ": bogus-mail-host-in-debian-changelog "})
    if (line.find(tag) != std::string::npos) return true;
  return false;
}

TEST(Packages, LintianFindsNothingAgainstTheDebianPackage) {
  if (!installed("lintian")) GTEST_SKIP() << "lintian is not installed";
  std::string deb_file = deb();
  ASSERT_FALSE(deb_file.empty()) << MAKE_THEM;
  ShellResult lintian = run_shell("lintian " + quote(deb_file));
  for (const std::string& line : lines(lintian.out))
    EXPECT_FALSE((line.starts_with("E: ") || line.starts_with("W: ")) && !said_of_no_address(line))
        << line;
}

// rpmlint as RPM systems configure it, with manual pages compressed by gzip and the licence by its
// SPDX identifier. Its own defaults aside, it may say that the package is not signed (those who
// distribute it sign it), that a package given no home page has none, and that the program has
// no manual page, which this version of rpmlint says of every program (it looks for the manual
// page by its section's name).
TEST(Packages, RpmlintFindsNothingAgainstTheRpm) {
  if (!installed("rpmlint")) GTEST_SKIP() << "rpmlint is not installed";
  std::string rpm_file = rpm();
  ASSERT_FALSE(rpm_file.empty()) << MAKE_THEM;
  TempDir config;
  std::ofstream(config.path() + "/rpmlint.toml")
      << "CompressExtension = \"gz\"\nValidLicenses = [\"MIT\"]\n";
  ShellResult rpmlint =
      run_shell("rpmlint -c " + quote(config.path() + "/rpmlint.toml") + " " + quote(rpm_file));
  std::vector<std::string> allowed = {"E: no-signature", "W: no-manual-page-for-binary corvane"};
  if (HOMEPAGE.empty()) allowed.push_back("W: no-url-tag");
  for (const std::string& line : lines(rpmlint.out)) {
    if (line.find(": E: ") == std::string::npos && line.find(": W: ") == std::string::npos)
      continue;
    std::string said = line.substr(line.find(": ") + 2);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), said), allowed.end()) << line;
  }
}

}  // namespace
