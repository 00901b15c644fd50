// The host drive on real temporary directories.
#include "drive.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "cp437.h"
#include "fake_platform.h"
#include "metadata.h"
#include "pty_run.h"
#include "search_policy_cases.h"
#include "search_request.h"
#include "temp_dir.h"

namespace {

struct Found {
  uint16_t attr;
  uint64_t size;
  FDATE date;
  FTIME time;
};

// Every entry a search returns, by short name, and the search's results.
struct Listing {
  uint16_t first_result = NO_ERROR;
  std::vector<std::string> order;
  std::map<std::string, Found> entries;
};

Listing search(PosixDrives& drives, const SearchRequest& request, uint16_t attr = 0x16) {
  Listing out;
  Answer<std::unique_ptr<DirectorySearch>> found = drives.find(request, attr);
  out.first_result = found.error();
  if (!found.ok()) return out;
  while (std::optional<FoundEntry> entry = found.value()->next()) {
    std::string name(entry->name);
    out.order.push_back(name);
    out.entries[name] = Found{entry->attr, entry->size, entry->date, entry->time};
  }
  if (out.order.empty()) out.first_result = ERROR_NO_MORE_FILES;
  return out;
}

Listing search(PosixDrives& drives, const std::string& spec, uint16_t attr = 0x16) {
  return search(drives, parse_search_request(spec, PathForms::posix), attr);
}

// The drive's current directory as it names it, or the error.
Answer<std::string> current(PosixDrives& drives) { return drives.current_directory(0); }

// The drive's spelling of a host directory: its components by short name under C:, in host
// text, as a search is given them.
std::string spec_of(PosixDrives& drives, const std::string& host_dir, const std::string& rest) {
  WorkingDirectory here(host_dir);
  Answer<std::string> name = current(drives);
  EXPECT_EQ(name.error(), NO_ERROR);
  return std::string("C:\\") + utf8_from_cp437(name.value()) + (rest.empty() ? "" : "\\" + rest);
}

class HostDriveTest : public ::testing::Test {
 protected:
  TempDir tmp;
  PosixDrives drives;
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
      {base + "/myproj~1/src/*.cpp", NO_ERROR},  // a short name in any case
      {base + "\\NOSUCH\\*.*", ERROR_PATH_NOT_FOUND},
      {base + "\\PLAIN.TXT\\*.*", ERROR_DIRECTORY},
      {"D:" + base.substr(2) + "\\*.*", ERROR_INVALID_DRIVE},
  };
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
  EXPECT_EQ(all.entries.size(), 6u);
  EXPECT_TRUE(all.entries.count("README.TXT"));
  EXPECT_TRUE(all.entries.count("README~1.TXT"));
  EXPECT_TRUE(all.entries.count("MAKEFILE"));
  EXPECT_TRUE(all.entries.count("NOTES.MD"));
  Listing txt = search(drives, base + "\\*.TXT");
  EXPECT_EQ(txt.entries.size(), 2u);
  Listing none = search(drives, base + "\\*.XYZ");
  EXPECT_EQ(none.first_result, ERROR_NO_MORE_FILES);
  Listing no_ext = search(drives, request_in(base, "*"));
  EXPECT_EQ(no_ext.entries.size(), 3u);  // ".", ".." and MAKEFILE
}

TEST_F(HostDriveTest, ALongFinalComponentIsFirstAHostName) {
  tmp.file("CMakeLists.txt");
  tmp.file("Some Notes.markdown");
  tmp.file("some notes.markdown");
  tmp.file("VERYLONG.TEX");
  tmp.file("VERYLONG.TEXT");
  tmp.file("README.TXT");
  std::string base = spec_of(drives, tmp.path(), "");
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      {"CMakeLists.txt", {"CMAKEL~1.TXT"}},
      {"CMAKELISTS.TXT", {"CMAKEL~1.TXT"}},
      // Without regard to case, the first in byte order.
      {"SOME NOTES.MARKDOWN", {"SOMENO~1.MAR"}},
      {"some notes.markdown", {"SOMENO~2.MAR"}},
      // A host name, when there is one, else the 8+3 pattern it is cut to.
      {"VERYLONG.TEXT", {"VERYLO~1.TEX"}},
      {"VERYLONGNAME.TEXT", {"VERYLONG.TEX"}},
      {"README.TXT", {"README.TXT"}},
      {"NOSUCH.MARKDOWN", {}},
  };
  for (const auto& [component, expected] : rows) {
    Listing found = search(drives, base + "\\" + component);
    EXPECT_EQ(found.order, expected) << component;
  }
}

TEST_F(HostDriveTest, NamesOutsideCp437AreFoundByTheirOwnBytes) {
  tmp.dir("\u0424\u043e\u0442\u043e");  // Фото
  tmp.file("\u0424\u043e\u0442\u043e/b.txt");
  tmp.dir("\u0142\u00f3d\u017a");  // łódź
  tmp.file("\u0142\u00f3d\u017a/c.txt");
  tmp.file("\u65e5\u672c\u8a9e.md");  // 日本語.md
  tmp.dir("caf\xe9");                 // Latin-1, not valid UTF-8
  tmp.file("caf\xe9/d.txt");
  tmp.dir("_____");
  tmp.file("_____/e.txt");
  std::string base = spec_of(drives, tmp.path(), "");
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      {"\u0424\u043e\u0442\u043e\\*.*", {".", "..", "B.TXT"}},
      {"\u0444\u043e\u0442\u043e\\*.*", {".", "..", "B.TXT"}},  // фото
      {"\u0424\u041e\u0422\u041e\\*.*", {".", "..", "B.TXT"}},  // ФОТО
      {"____~1\\*.*", {".", "..", "B.TXT"}},                    // its alias
      {"\u0142\u00f3d\u017a\\*.*", {".", "..", "C.TXT"}},
      {"\u0141\u00d3D\u0179\\*.*", {".", "..", "C.TXT"}},  // ŁÓDŹ
      {"\u65e5\u672c\u8a9e.md", {"___~1.MD"}},
      {"\u65e5\u672c\u8a9e.MD", {"___~1.MD"}},
      {"caf\xe9\\*.*", {".", "..", "D.TXT"}},
      {"CAF\xe9\\*.*", {".", "..", "D.TXT"}},
      // What CP437 cannot hold is never "_": no short name stands for it.
      {"\u0424\u043e\u0442\u043a\u0430\\*.*", {}},  // Фотка
      {"\u0424\u043e\u0442\u043a\u0430.md", {}},
  };
  for (const auto& [rest, expected] : rows) {
    Listing found = search(drives, base + "\\" + rest);
    EXPECT_EQ(found.order, expected) << rest;
    if (expected.empty()) {
      EXPECT_EQ(found.first_result,
                rest.ends_with(".md") ? ERROR_NO_MORE_FILES : ERROR_PATH_NOT_FOUND)
          << rest;
    }
  }
}

// The search policy's cases on a real directory: each entry a file, or a directory of its own
// holding a file that tells it apart, named by its bytes on the host. The host reads them in an
// order of its own, so what a search lists is compared after "." and "..", in order of the
// names. A directory the user may not enter is searched as a user who is not root.
TEST_F(HostDriveTest, TheCasesOfEveryHostOnPosixNames) {
  const std::string parent = unprivileged_parent();
  for (const PolicyDirectory& directory : policy_directories()) {
    bool volume_names = false;
    for (const PolicyEntry& entry : directory.entries) volume_names |= !entry.volume.empty();
    if (volume_names) continue;  // a POSIX host keeps no short names of its own
    const bool enterable = directory.access == 05;
    if (!enterable && parent.empty()) {
      std::cout << "skipped, as an unprivileged user cannot reach the temporary directory: "
                << directory.what << "\n";
      continue;
    }
    TempDir here(enterable ? tmp.path() : parent);
    for (size_t i = 0; i < directory.entries.size(); ++i) {
      const PolicyEntry& made = directory.entries[i];
      if (made.file) {
        here.file(made.name, static_cast<long long>(i));
      } else {
        here.dir(made.name);
        here.file(made.name + "/m" + std::to_string(i));
      }
    }
    PosixDrives fresh;
    std::string base = spec_of(fresh, here.path(), "");
    // Its owner is held to the mode too: no one but root passes a directory of mode 0444.
    std::optional<AsUnprivilegedUser> user;
    if (!enterable) {
      chmod(here.path().c_str(), directory.access * 0111);
      user.emplace();
    }
    for (const ComponentCase& c : directory.components) {
      const std::string what = std::string(directory.what) + ": " + c.component;
      const bool file = c.entry && directory.entries[*c.entry].file;
      PosixDrives drives_now;
      Listing found = search(drives_now, base + "\\" + c.component + "\\*.*");
      EXPECT_EQ(found.first_result, !enterable ? ERROR_ACCESS_DENIED
                                    : !c.entry ? ERROR_PATH_NOT_FOUND
                                    : file     ? ERROR_DIRECTORY
                                               : NO_ERROR)
          << what;
      if (found.first_result == NO_ERROR) {
        EXPECT_TRUE(found.entries.count("M" + std::to_string(*c.entry))) << what;
      }
      if (c.component.find('.') != std::string::npos) continue;
      PosixDrives typed;
      Answer<std::unique_ptr<DirectorySearch>> last =
          typed.find(parse_search_request(base + "\\" + c.component, PathForms::posix), 0x16);
      EXPECT_EQ(last.error(), !enterable ? ERROR_ACCESS_DENIED
                              : !c.entry ? ERROR_PATH_NOT_FOUND
                                         : NO_ERROR)
          << what;
      if (!last.ok()) continue;
      EXPECT_EQ(last.value()->named_entry(), file) << what;
      std::vector<std::string> listed;
      while (std::optional<FoundEntry> entry = last.value()->next())
        listed.emplace_back(entry->name);
      if (file) {
        EXPECT_EQ(listed, std::vector<std::string>{directory.short_names[*c.entry]}) << what;
      } else {
        EXPECT_EQ(listed.size(), 3u) << what;  // ".", ".." and M<i>
      }
    }
    for (const SearchCase& c : directory.searches) {
      PosixDrives drives_now;
      Listing found = search(drives_now, request_in(base, c.final_component));
      if (!enterable) {
        EXPECT_EQ(found.first_result, ERROR_ACCESS_DENIED) << directory.what << c.final_component;
      }
      std::vector<std::string> order = found.order;
      std::vector<std::string> expected = c.listed;
      auto after_dots = [](std::vector<std::string>& names) {
        auto first = std::find_if(names.begin(), names.end(),
                                  [](const std::string& n) { return n != "." && n != ".."; });
        std::sort(first, names.end());
      };
      after_dots(order);
      after_dots(expected);
      EXPECT_EQ(order, expected) << c.final_component;
    }
  }
}

TEST_F(HostDriveTest, ThroughADirectoryThatCanBePassedButNotRead) {
  std::string parent = unprivileged_parent();
  if (parent.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the temporary directory";
  TempDir reachable(parent);
  reachable.dir("home/sub");
  reachable.file("home/sub/a.txt");
  reachable.dir("home/Web Site");
  reachable.file("home/Web Site/index.htm");
  reachable.file("home/visible.txt", 4);
  // Anyone may pass through it, and no one may read it, its owner included: the test holds as
  // the user who made it, not only as another.
  chmod((reachable.path() + "/home").c_str(), 0111);
  std::string base = spec_of(drives, reachable.path(), "");
  const std::pair<std::string, uint16_t> rows[] = {
      {"home\\sub\\*.*", NO_ERROR},
      {"HOME\\SUB\\*.*", NO_ERROR},  // in lower case, as it is on the host
      {"home/Web Site/*.*", NO_ERROR},
      // A short name or another case can only be found by reading the directory.
      {"home\\WEBSIT~1\\*.*", ERROR_ACCESS_DENIED},
      {"home\\web site\\*.*", ERROR_ACCESS_DENIED},
      {"home\\nosuch\\*.*", ERROR_ACCESS_DENIED},
      {"home\\*.*", ERROR_ACCESS_DENIED},
      // A file named exactly is found without reading its directory; in another case, or by a
      // pattern, it needs the read.
      {"home\\visible.txt", NO_ERROR},
      {"home\\VISIBLE.TXT", ERROR_ACCESS_DENIED},
      {"home\\*.txt", ERROR_ACCESS_DENIED},
  };
  AsUnprivilegedUser user;
  for (const auto& [rest, error] : rows) {
    PosixDrives fresh;
    EXPECT_EQ(search(fresh, base + "\\" + rest).first_result, error) << rest;
  }
  PosixDrives exact;
  Listing visible = search(exact, base + "\\home\\visible.txt");
  EXPECT_EQ(visible.order, std::vector<std::string>{"VISIBLE.TXT"});
  EXPECT_EQ(visible.entries["VISIBLE.TXT"].size, 4u);
  // The working directory is named without reading the parent it cannot read, and a search of
  // it lists it.
  const std::pair<std::string, std::string> named[] = {
      {"home/sub", "\\HOME\\SUB"},
      {"home/Web Site", "\\HOME\\WEBSIT~1"},
  };
  for (const auto& [where, name_end] : named) {
    PosixDrives fresh;
    WorkingDirectory here(reachable.path() + "/" + where);
    Answer<std::string> name = current(fresh);
    EXPECT_EQ(name.error(), NO_ERROR) << where;
    EXPECT_TRUE(("\\" + name.value()).ends_with(name_end)) << name.value();
    Listing listed = search(fresh, "C:*.*");
    EXPECT_EQ(listed.first_result, NO_ERROR) << where;
    EXPECT_EQ(listed.order.size(), 3u) << where;
  }
}

TEST_F(HostDriveTest, WhatStopsAPathIsNamedAsWhatItIs) {
  tmp.file("plain.txt");
  ASSERT_EQ(symlink("loop", (tmp.path() + "/loop").c_str()), 0);
  std::string base = spec_of(drives, tmp.path(), "");
  const std::pair<std::string, uint16_t> rows[] = {
      {"\\NOSUCH\\*.*", ERROR_PATH_NOT_FOUND},
      {"\\PLAIN.TXT\\*.*", ERROR_DIRECTORY},
      {"\\LOOP\\*.*", ERROR_CANT_RESOLVE_FILENAME},
  };
  for (const auto& [rest, error] : rows)
    EXPECT_EQ(search(drives, base + rest).first_result, error) << rest;

  // No permission to pass: a directory the user may not search, on the way to another.
  std::string parent = unprivileged_parent();
  if (parent.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the temporary directory";
  TempDir reachable(parent);
  reachable.dir("locked/inner");
  chmod((reachable.path() + "/locked").c_str(), 0);
  // A drive of its own: one drive reads each directory once, before this one was made.
  PosixDrives fresh;
  std::string locked = spec_of(fresh, reachable.path(), "LOCKED\\INNER\\*.*");
  AsUnprivilegedUser user;
  EXPECT_EQ(search(fresh, locked).first_result, ERROR_ACCESS_DENIED);
}

TEST(HostWorkingDirectory, NamedByThePathTheProcessIsInNotABindMountOfIt) {
  // In a private mount namespace, where root may mount: the directory that comes first in its
  // parent's order becomes a bind mount of the other, the one the program runs in.
  TempDir tmp;
  std::string script = "set -e; mount -t tmpfs none " + tmp.path() + "; cd " + tmp.path() +
                       "; mkdir -p p/aaa p/zzz; first=$(ls -U p | head -n 1);"
                       " if [ $first = aaa ]; then in=zzz; else in=aaa; fi;"
                       " mount --bind p/$in p/$first; cd p/$in; echo $in; " +
                       CORVANE_BINARY + " | sed -n 3p";
  ShellResult run = run_shell("unshare -m sh -c '" + script + "'");
  if (run.status != 0) GTEST_SKIP() << "no private mount namespace here: " << run.err;
  std::string in = run.out.substr(0, 3);
  std::string expected = "\\P\\" + std::string(in == "aaa" ? "AAA" : "ZZZ") + "\\*.*";
  EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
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

  setenv("TZ", "UTC", 1);
  tzset();
  tmp.touch("stamp.txt", 605279220);  // 1989-03-07 13:07:00 UTC
  std::string base = spec_of(drives, tmp.path(), "");
  Listing all = search(drives, base + "\\*.*");
  close(sock);
  unsetenv("TZ");
  tzset();

  EXPECT_EQ(all.entries.at("PROFIL~1").attr, FILE_HIDDEN);
  EXPECT_EQ(all.entries.at("PROFIL~1").size, 12u);
  EXPECT_EQ(all.entries.at("BIG.IMG").size, 5ull << 30);
  EXPECT_EQ(all.entries.at("BIG.IMG").attr, 0);
  EXPECT_EQ(all.entries.at("SUB").attr, FILE_DIRECTORY);
  EXPECT_EQ(all.entries.at("SUB").size, 0u);
  EXPECT_EQ(all.entries.at("LINKDIR").attr, FILE_DIRECTORY);
  EXPECT_EQ(all.entries.at("PIPE").attr, FILE_SYSTEM);  // listed, never opened: no hang here
  EXPECT_EQ(all.entries.at("SOCK").attr, FILE_SYSTEM);
  EXPECT_EQ(all.entries.at("DANGLING").attr, FILE_SYSTEM);
  EXPECT_EQ(all.entries.at("LOOP").attr, FILE_SYSTEM);
  EXPECT_EQ(all.entries.at("OLD.TXT").date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(all.entries.at("OLD.TXT").time, 0);
  EXPECT_EQ(all.entries.at("FUTURE.TXT").date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(all.entries.at("FUTURE.TXT").time, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(all.entries.at("STAMP.TXT").date, (9 << 9) | (3 << 5) | 7);
  EXPECT_EQ(all.entries.at("STAMP.TXT").time, (13 << 11) | (7 << 5));
  // Without the hidden, system and directory bits in the mask, only plain files come back.
  Listing plain = search(drives, base + "\\*.*", 0);
  for (const auto& [name, found] : plain.entries) EXPECT_EQ(found.attr, 0) << name;
  EXPECT_TRUE(plain.entries.count("BIG.IMG"));
}

TEST_F(HostDriveTest, CurrentDirectoryByShortNames) {
  tmp.dir("My Projects/src");
  std::string spec = spec_of(drives, tmp.path() + "/My Projects/src", "");
  EXPECT_TRUE(spec.ends_with("\\MYPROJ~1\\SRC")) << spec;
  WorkingDirectory root("/");
  Answer<std::string> at_root = current(drives);
  EXPECT_EQ(at_root.error(), NO_ERROR);
  EXPECT_EQ(at_root.value(), "");
  EXPECT_EQ(drives.current_drive(), 3);
  EXPECT_EQ(drives.drive_map(), 4u);
  EXPECT_EQ(drives.select_drive(4), ERROR_INVALID_DRIVE);
  EXPECT_EQ(drives.select_drive(3), NO_ERROR);
}

TEST_F(HostDriveTest, RemovedWorkingDirectoryCannotBeNamedOrSearched) {
  tmp.dir("gone");
  WorkingDirectory gone(tmp.path() + "/gone");
  ASSERT_EQ(rmdir((tmp.path() + "/gone").c_str()), 0);
  EXPECT_EQ(current(drives).error(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(search(drives, "C:*.*").first_result, ERROR_PATH_NOT_FOUND);
}

// Nothing is listed whose facts were not read: a directory that cannot be read, or whose names
// can be read but not its entries, fails every search in it, and lists nothing.
TEST_F(HostDriveTest, UnreadableDirectoriesAreNotEmptyOnes) {
  std::string parent = unprivileged_parent();
  if (parent.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the temporary directory";
  TempDir reachable(parent);
  reachable.dir("locked");
  reachable.dir("blind/inside");
  reachable.file("blind/file.txt", 3);
  chmod((reachable.path() + "/locked").c_str(), 0);
  chmod((reachable.path() + "/blind").c_str(), 0444);  // names readable, entries not reachable
  std::string base = spec_of(drives, reachable.path(), "");
  AsUnprivilegedUser user;
  for (const char* rest : {"LOCKED\\*.*", "BLIND\\*.*", "BLIND\\FILE.TXT", "BLIND\\ABSENT.TXT",
                           "BLIND\\*.TXT", "BLIND\\INSIDE", "BLIND\\INSIDE\\*.*"}) {
    PosixDrives fresh;
    Listing found = search(fresh, base + "\\" + rest);
    EXPECT_EQ(found.first_result, ERROR_ACCESS_DENIED) << rest;
    EXPECT_TRUE(found.order.empty()) << rest;
  }
}

TEST_F(HostDriveTest, AllocationFiguresOfTheSearchedFileSystem) {
  std::string base = spec_of(drives, tmp.path(), "");
  search(drives, base + "\\*.*");
  Answer<DriveSpace> space = drives.space(3);
  EXPECT_EQ(space.error(), NO_ERROR);
  EXPECT_GT(space.value().units, 0u);
  EXPECT_LE(space.value().units_available, space.value().units);
  EXPECT_GT(space.value().unit_bytes, 0u);
  EXPECT_EQ(drives.space(4).error(), ERROR_INVALID_DRIVE);
}

TEST(PackHostTime, ClampsToTheRangeOfTheDate) {
  TimeZone utc;
  EXPECT_EQ(pack_host_time(315532800, utc).date, (0 << 9) | (1 << 5) | 1);  // 1980-01-01
  EXPECT_EQ(pack_host_time(-1, utc).date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(pack_host_time(std::numeric_limits<time_t>::max(), utc).date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(pack_host_time(4354819198, utc).date,
            (127 << 9) | (12 << 5) | 31);  // 2107-12-31 23:59:58
  EXPECT_EQ(pack_host_time(4354819198, utc).time, (23 << 11) | (59 << 5) | 29);
}

}  // namespace
