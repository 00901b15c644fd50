// The search that reads a directory's metadata as its names arrive, against the one that reads
// the names first.
#include "pipelined_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "dir_read.h"
#include "drive.h"
#include "temp_dir.h"

namespace {

using Found = std::tuple<std::string, uint16_t, uint64_t, FDATE, FTIME>;

std::vector<Found> everything_found(DirectorySearch& search) {
  std::vector<Found> found;
  while (std::optional<FoundEntry> entry = search.next())
    found.emplace_back(std::string(entry->name), entry->attr, entry->size, entry->date,
                       entry->time);
  return found;
}

// Each name whole, whatever its length: the records of the read are padded, each to its own
// length.
TEST(DirectoryRead, GivesNamesOfEveryLengthWhole) {
  TempDir tmp;
  std::vector<std::string> made;
  for (size_t length = 1; length <= 255; ++length) {
    std::string name(length, static_cast<char>('a' + length % 26));
    name.back() = 'z';
    tmp.file(name);
    made.push_back(name);
  }
  Fd dir(open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(dir.valid());
  PosixListing listing;
  read_directory(dir.get(), listing);
  std::vector<std::string> read;
  for (size_t i = 0; i < listing.size(); ++i) read.emplace_back(listing.name(i));
  std::sort(read.begin(), read.end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(read, made);
}

// Enough entries for many batches, of every kind a search tells apart, and names whose aliases
// depend on all the others. They are listed in a directory of the test's own below the
// temporary directory, so that ".." is one nothing else writes to while the two searches run.
TEST(PipelinedRead, FindsWhatAReadOfTheSelectedEntriesFinds) {
  TempDir top;
  TempDir tmp(top.path());
  for (int i = 0; i < 6000; ++i) {
    std::string number = std::to_string(i);
    if (i % 5 == 0)
      tmp.file("FILE" + number + ".TXT", i);
    else if (i % 5 == 1)
      tmp.file("a long name " + number + ".markdown", 7 * i);
    else if (i % 5 == 2)
      tmp.file("." + number + "rc");
    else if (i % 5 == 3)
      tmp.dir("dir" + number);
    else
      tmp.file("Img_" + number + ".jpg");
    if (i % 97 == 0) tmp.touch(i % 5 == 3 ? "dir" + number : "FILE0.TXT", 400000000LL + i);
  }
  ASSERT_EQ(symlink("nowhere", (tmp.path() + "/dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((tmp.path() + "/fifo").c_str(), 0644), 0);
  Fd opened(open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(opened.valid());
  PosixDirectory dir(std::move(opened));
  PosixTree tree;
  constexpr uint16_t ALL = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
  for (uint16_t attr : {ALL, uint16_t{FILE_DIRECTORY}, uint16_t{0}}) {
    ListedSearch while_reading(attr);
    std::unique_ptr<DirectoryListing> read = tree.list_every_entry(dir, while_reading);
    std::vector<uint32_t> every(read->size());
    for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<uint32_t>(i);
    while_reading.name(read->take_short_names(), every);

    ListedSearch after(attr);
    std::unique_ptr<DirectoryListing> listed = tree.list(dir);
    for (const EntryFacts& facts : listed->read_facts(every)) after.add(facts);
    after.name(listed->take_short_names(), every);

    std::vector<Found> pipelined = everything_found(while_reading);
    EXPECT_EQ(pipelined, everything_found(after)) << attr;
    ASSERT_EQ(read->size(), listed->size());
    for (size_t i = 0; i < listed->size(); ++i) EXPECT_EQ(read->names[i], listed->names[i]);
    if (attr == ALL) {
      EXPECT_EQ(pipelined.size(), 6002u);
    }
  }
}

}  // namespace

// More reads are kept in flight only where the first ones waited on the file system: a quota or
// a busy machine that keeps the reading thread off the processor makes them as slow, but more
// threads there only compete for the same time.
TEST(PipelinedRead, KeepsMoreReadsInFlightOnlyWhereTheFirstOnesWaited) {
  using std::chrono::microseconds;
  struct Case {
    microseconds per_entry;
    long waits;
    bool waited;
  };
  // Eight reads timed in each.
  for (const Case& c : {
           Case{microseconds(2), 0, false},    // memory, nothing to wait for
           Case{microseconds(2), 8, false},    // waits, but the reads were fast all the same
           Case{microseconds(900), 0, false},  // throttled or preempted, never waiting
           Case{microseconds(40), 1, false},   // one lock held elsewhere
           Case{microseconds(200), 4, true},   // half the reads waited
           Case{microseconds(2000), 8, true},  // a network file system
           Case{microseconds(200), -1, true},  // waits not counted: the time alone tells
           Case{microseconds(2), -1, false},
       })
    EXPECT_EQ(waited_on_file_system(c.per_entry, c.waits, 8), c.waited)
        << c.per_entry.count() << " us, " << c.waits << " waits";
}
