// The host drive on real temporary directories.
#include "host_drive.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "cp437.h"
#include "temp_dir.h"

namespace {

// Runs HostDrives against real files, directories, links and permissions, and checks the DOS-style
// names, attributes, dates and error codes that come back. A test builds a tree in its TempDir,
// turns the host path into a C: path with spec_of, and passes that to search, which gathers a
// whole find sequence into a Listing. The working directory, the TZ variable and the user identity
// belong to the whole process, so the order in which tests change them and call the drive matters.
struct Found {
  uint16_t attr;
  uint64_t size;
  FDATE date;
  FTIME time;
};

// Every entry a search returns, by short name, and the search's results.
struct Listing {
  uint16_t first_result = NO_ERROR;
  // Stays NO_ERROR when the first find fails, because search then returns before closing; it means
  // something only if first_result is NO_ERROR.
  uint16_t close_result = NO_ERROR;
  std::vector<std::string> order;
  std::map<std::string, Found> entries;
};

// The default mask 0x16 admits hidden (0x02), system (0x04) and directory (0x10) entries along
// with plain files.
Listing search(HostDrives& drives, const std::string& spec, uint16_t attr = 0x16) {
  Listing out;
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF buf;
  uint16_t count = 1;
  out.first_result = drives.find_first(spec.c_str(), &handle, attr, &buf, &count);
  if (out.first_result != NO_ERROR) return out;
  // find_first has already filled buf with one entry, so it is recorded before find_next is asked
  // for more. The result that ends the loop is not kept; an error met on the way shows up in
  // close_result.
  do {
    out.order.emplace_back(buf.achName);
    out.entries[buf.achName] = Found{buf.attrFile, buf.cbFile, buf.fdateLastWrite, buf.ftimeLastWrite};
  } while (drives.find_next(handle, &buf, &count) == NO_ERROR && count == 1);
  out.close_result = drives.find_close(handle);
  return out;
}

// The drive's spelling of a host directory: its components by short name under C:.
std::string spec_of(HostDrives& drives, const std::string& host_dir, const std::string& rest) {
  // The drive reports only its current directory, so enter host_dir and ask for that; this yields
  // the short names without computing them here.
  WorkingDirectory here(host_dir);
  char buffer[4096];
  uint16_t length = sizeof buffer;
  EXPECT_EQ(drives.query_current_dir(0, buffer, &length), NO_ERROR);
  return std::string("C:\\") + buffer + (rest.empty() ? "" : "\\" + rest);
}

class HostDriveTest : public ::testing::Test {
 protected:
  TempDir tmp;
  HostDrives drives;
};

TEST_F(HostDriveTest, ResolvesMixedCaseAliasesDotsAndRefusesFilesAsDirectories) {
  tmp.dir("My Projects/Src");
  tmp.file("My Projects/Src/main.cpp");
  tmp.file("plain.txt");
  std::string base = spec_of(drives, tmp.path(), "");
  const std::pair<std::string, uint16_t> rows[] = {
      {base + "\\MYPROJ~1\\SRC\\*.*", NO_ERROR},
      {base + "\\my projects\\src\\MAIN.CPP", NO_ERROR},
      {base + "\\MY PROJECTS\\SRC\\..\\SRC\\.\\*.CPP", NO_ERROR},
      {base + "/MYPROJ~1/SRC/*.CPP", NO_ERROR},
      {base + "\\NOSUCH\\*.*", ERROR_PATH_NOT_FOUND},
      {base + "\\PLAIN.TXT\\*.*", ERROR_PATH_NOT_FOUND},
      {"D:" + base.substr(2) + "\\*.*", ERROR_INVALID_DRIVE},
  };
  // Rows that succeed must also list MAIN.CPP, which proves that aliases, mixed case, dots and
  // forward slashes all lead to the same directory. A plain file used as a directory fails like a
  // missing one.
  for (const auto& [spec, result] : rows) {
    Listing found = search(drives, spec);
    EXPECT_EQ(found.first_result, result) << spec;
    if (result == NO_ERROR) {
      EXPECT_TRUE(found.entries.count("MAIN.CPP")) << spec;
    }
  }
  // ".." at the root stays at the root; the root has no "." or "..".
  Listing root = search(drives, "C:\\..\\..\\*.*");
  EXPECT_EQ(root.first_result, NO_ERROR);
  EXPECT_FALSE(root.entries.count("."));
  // It holds the first directory on the way to the test's own.
  std::string top = base.substr(3, base.find('\\', 3) - 3);
  // For a base of C:\TMP\X, the search for a backslash from position 3 finds 6, and 6 - 3
  // characters give TMP. With a single component nothing is found and substr takes the rest.
  EXPECT_TRUE(root.entries.count(top)) << top;
}

TEST_F(HostDriveTest, ListsDotEntriesFirstThenShortNamesMatchingThePattern) {
  tmp.file("readme.txt");
  tmp.file("README.TXT");
  tmp.file("Makefile");
  tmp.file("notes.md");
  std::string base = spec_of(drives, tmp.path(), "");
  Listing all = search(drives, base + "\\*.*");
  ASSERT_GE(all.order.size(), 2u);
  EXPECT_EQ(all.order[0], ".");
  EXPECT_EQ(all.order[1], "..");
  // Two dot entries and four files. readme.txt and README.TXT are separate files only on a
  // case-sensitive file system, and one of them must take the alias README~1.TXT.
  EXPECT_EQ(all.entries.size(), 6u);
  EXPECT_TRUE(all.entries.count("README.TXT"));
  EXPECT_TRUE(all.entries.count("README~1.TXT"));
  EXPECT_TRUE(all.entries.count("MAKEFILE"));
  EXPECT_TRUE(all.entries.count("NOTES.MD"));
  Listing txt = search(drives, base + "\\*.TXT");
  EXPECT_EQ(txt.entries.size(), 2u);
  Listing none = search(drives, base + "\\*.XYZ");
  // The directory exists but nothing matches, which differs from the ERROR_PATH_NOT_FOUND of a
  // missing directory.
  EXPECT_EQ(none.first_result, ERROR_NO_MORE_FILES);
  Listing no_ext = search(drives, base + "\\*");
  EXPECT_EQ(no_ext.entries.size(), 3u);  // ".", ".." and MAKEFILE
}

TEST_F(HostDriveTest, MetadataOfSpecialEntries) {
  tmp.file(".profile", 12);
  tmp.file("big.img", 5LL << 30);  // sparse, over 4 GiB
  tmp.file("old.txt");
  tmp.touch("old.txt", 100);  // 1970
  tmp.file("future.txt");
  tmp.touch("future.txt", 4500000000LL);  // 2112
  tmp.file("stamp.txt");
  tmp.dir("sub");
  ASSERT_EQ(mkfifo((tmp.path() + "/pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink("nowhere", (tmp.path() + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("sub", (tmp.path() + "/linkdir").c_str()), 0);
  ASSERT_EQ(symlink("loop", (tmp.path() + "/loop").c_str()), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock_path = tmp.path() + "/sock";
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  // Packed dates are in local time, so the zone is fixed before the search and kept until it has
  // finished; tzset makes the C library reread TZ.
  setenv("TZ", "UTC", 1);
  tzset();
  tmp.touch("stamp.txt", 605279220);  // 1989-03-07 13:07:00 UTC
  std::string base = spec_of(drives, tmp.path(), "");
  Listing all = search(drives, base + "\\*.*");
  close(sock);
  unsetenv("TZ");
  tzset();

  EXPECT_EQ(all.close_result, NO_ERROR);
  // The leading dot makes the file hidden and is dropped from the alias, leaving PROFIL and ~1 to
  // fill eight characters.
  EXPECT_EQ(all.entries.at("PROFIL~1").attr, FILE_HIDDEN);
  EXPECT_EQ(all.entries.at("PROFIL~1").size, 12u);
  // 5 << 30 does not fit in 32 bits, so a truncated size would read as 1 GiB.
  EXPECT_EQ(all.entries.at("BIG.IMG").size, 5ull << 30);
  EXPECT_EQ(all.entries.at("BIG.IMG").attr, 0);
  EXPECT_EQ(all.entries.at("SUB").attr, FILE_DIRECTORY);
  EXPECT_EQ(all.entries.at("SUB").size, 0u);
  EXPECT_EQ(all.entries.at("LINKDIR").attr, FILE_DIRECTORY);
  EXPECT_EQ(all.entries.at("PIPE").attr, FILE_SYSTEM);  // listed, never opened: no hang here
  EXPECT_EQ(all.entries.at("SOCK").attr, FILE_SYSTEM);
  // Links that cannot be resolved are still listed, as system entries, and do not count as errors:
  // close_result above is NO_ERROR.
  EXPECT_EQ(all.entries.at("DANGLING").attr, FILE_SYSTEM);
  EXPECT_EQ(all.entries.at("LOOP").attr, FILE_SYSTEM);
  // A date packs years since 1980, month and day, so 1970 is raised to 1980-01-01, the earliest it
  // can hold.
  EXPECT_EQ(all.entries.at("OLD.TXT").date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(all.entries.at("OLD.TXT").time, 0);
  EXPECT_EQ(all.entries.at("FUTURE.TXT").date, (127 << 9) | (12 << 5) | 31);
  // Seconds are stored in steps of two: 29 means 58, the last moment of 2107, to which 2112 is
  // lowered.
  EXPECT_EQ(all.entries.at("FUTURE.TXT").time, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(all.entries.at("STAMP.TXT").date, (9 << 9) | (3 << 5) | 7);
  EXPECT_EQ(all.entries.at("STAMP.TXT").time, (13 << 11) | (7 << 5));
  // Without the hidden, system and directory bits in the mask, only plain files come back.
  Listing plain = search(drives, base + "\\*.*", 0);
  for (const auto& [name, found] : plain.entries) EXPECT_EQ(found.attr, 0) << name;
  // The loop above would pass on an empty listing, so one plain file must be present.
  EXPECT_TRUE(plain.entries.count("BIG.IMG"));
}

TEST_F(HostDriveTest, CurrentDirectoryByShortNames) {
  tmp.dir("My Projects/src");
  std::string spec = spec_of(drives, tmp.path() + "/My Projects/src", "");
  EXPECT_TRUE(spec.ends_with("\\MYPROJ~1\\SRC")) << spec;
  WorkingDirectory root("/");
  char buffer[8];
  uint16_t length = sizeof buffer;
  EXPECT_EQ(drives.query_current_dir(0, buffer, &length), NO_ERROR);
  // At the root the path is empty, since the leading backslash is never part of the answer.
  EXPECT_STREQ(buffer, "");
  uint16_t drive;
  uint32_t map;
  drives.query_current_disk(&drive, &map);
  EXPECT_EQ(drive, 3);
  // The map has one bit per drive from A: in bit 0, so C: alone is 1 << 2 = 4.
  EXPECT_EQ(map, 4u);
  EXPECT_EQ(drives.select_disk(4), ERROR_INVALID_DRIVE);
  EXPECT_EQ(drives.select_disk(3), NO_ERROR);
}

TEST_F(HostDriveTest, ShortBufferAndRemovedWorkingDirectory) {
  tmp.dir("a_rather_long_directory_name/another_long_one");
  {
    WorkingDirectory deep(tmp.path() + "/a_rather_long_directory_name/another_long_one");
    char buffer[8];
    uint16_t length = sizeof buffer;
    EXPECT_EQ(drives.query_current_dir(0, buffer, &length), ERROR_BUFFER_OVERFLOW);
    // The length now holds the room needed, which must exceed the 8 bytes offered.
    EXPECT_GT(length, 8);
  }
  tmp.dir("gone");
  // The directory has to be entered before it is removed, so that the process is left standing in
  // one that no longer exists.
  WorkingDirectory gone(tmp.path() + "/gone");
  ASSERT_EQ(rmdir((tmp.path() + "/gone").c_str()), 0);
  char buffer[256];
  uint16_t length = sizeof buffer;
  EXPECT_EQ(drives.query_current_dir(0, buffer, &length), ERROR_PATH_NOT_FOUND);
  // Without a backslash after the colon the path starts from the current directory, so it fails
  // for the same reason.
  EXPECT_EQ(search(drives, "C:*.*").first_result, ERROR_PATH_NOT_FOUND);
}

TEST_F(HostDriveTest, UnreadableDirectoriesAreNotEmptyOnes) {
  std::string parent = unprivileged_parent();
  if (parent.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the temporary directory";
  TempDir reachable(parent);
  reachable.dir("locked");
  reachable.dir("blind/inside");
  reachable.file("blind/file.txt", 3);
  chmod((reachable.path() + "/locked").c_str(), 0);
  chmod((reachable.path() + "/blind").c_str(), 0444);  // names readable, entries not reachable
  // Worked out before the switch of user, because spec_of has to enter the directory itself.
  std::string base = spec_of(drives, reachable.path(), "");
  // Root ignores permission bits, so the modes set above only bite for an unprivileged user.
  AsUnprivilegedUser user;
  EXPECT_EQ(search(drives, base + "\\LOCKED\\*.*").first_result, ERROR_ACCESS_DENIED);
  Listing blind = search(drives, base + "\\BLIND\\*.*");
  EXPECT_EQ(blind.first_result, NO_ERROR);
  EXPECT_TRUE(blind.entries.count("FILE.TXT"));
  // The name could be read but not its metadata, so the entry is listed and the error is held back
  // until the close.
  EXPECT_EQ(blind.close_result, ERROR_ACCESS_DENIED);
}

TEST_F(HostDriveTest, AllocationFiguresOfTheSearchedFileSystem) {
  std::string base = spec_of(drives, tmp.path(), "");
  // The listing is discarded; the search runs first so that the figures asked for next concern the
  // file system holding tmp.
  search(drives, base + "\\*.*");
  FSALLOCATE info;
  EXPECT_EQ(drives.query_fs_info(3, &info), NO_ERROR);
  EXPECT_GT(info.cUnit, 0u);
  EXPECT_LE(info.cUnitAvail, info.cUnit);
  // Widened to 64 bits before multiplying, so a large unit cannot wrap to zero.
  EXPECT_GT(uint64_t{info.cbSector} * info.cSectorUnit, 0u);
  EXPECT_EQ(drives.query_fs_info(4, &info), ERROR_INVALID_DRIVE);
}

TEST(PackHostTime, ClampsToTheRangeOfTheDate) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(pack_host_time(315532800).date, (0 << 9) | (1 << 5) | 1);  // 1980-01-01
  EXPECT_EQ(pack_host_time(-1).date, (0 << 9) | (1 << 5) | 1);
  // A time too large to convert to a calendar date falls back to the earliest date, unlike a
  // merely late one, which stops at 2107.
  EXPECT_EQ(pack_host_time(std::numeric_limits<time_t>::max()).date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(pack_host_time(4354819198).date, (127 << 9) | (12 << 5) | 31);  // 2107-12-31 23:59:58
  EXPECT_EQ(pack_host_time(4354819198).time, (23 << 11) | (59 << 5) | 29);
  unsetenv("TZ");
  tzset();
}

}  // namespace
