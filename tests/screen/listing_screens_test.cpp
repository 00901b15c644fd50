// Whole screens drawn by the run sequence on the fake platform.
#include <gtest/gtest.h>

#include <cstdio>

#include "directory_scan.h"
#include "entry_list.h"
#include "fake_platform.h"
#include "golden_screens.h"
#include "header_bar.h"
#include "run_sequence.h"
#include "summary_line.h"

namespace {

// Runs the listing sequence, or the header and summary drawing alone, against in-memory backends
// and checks the cells, key waits and exit status that result. The listing tests fill drive 3 with
// made-up files, script the keys, run the whole sequence and read back what the fakes recorded.
// The screen and entry_count are shared global state, so each test builds its own fake first, and
// those that call draw_summary directly set entry_count and the cursor beforehand.
constexpr KBDKEYINFO SPACE{' ', 0x39};

struct Listing : FakePlatform {
  explicit Listing(int entries, uint16_t rows = 25) {
    display.rows = rows;
    install();
    for (int i = 1; i <= entries; ++i) {
      char name[sizeof "F-2147483648.TXT"];
      std::snprintf(name, sizeof name, "F%03d.TXT", i);
      drives.drives[3].root.children.emplace_back(name);
    }
  }
  ExitStatus run() { return run_sequence({}); }
  uint16_t cursor_row() const { return screen_state().cursor_row; }
};

void expect_screen(const FakePlatform& fake, const Screen& golden) {
  EXPECT_EQ(fake.text(), golden.text);
  EXPECT_EQ(fake.attributes(), golden.attributes);
}

// Where pages end and the summary lands, for screens of 6 rows (a page of 6 entries), 25 rows
// (44 entries) and 43 rows (80 entries); each pause answered by a space. Golden screens, where
// given, are the first pause's and the last.
TEST(ListingScreens, PagesAndTheSummaryRow) {
  // A page holds (rows - 3) * 2 entries, two to a line. A page that fills up pauses even with
  // nothing left to list, so pauses is entries / page, and summary_row is 1 plus the lines on the
  // last page. For 100 entries on 25 rows, 100 / 44 gives 2 pauses and leaves 12 entries on 6
  // lines, hence row 7; 44 entries leave none, hence row 1.
  struct Row {
    uint16_t rows;
    int entries;
    size_t pauses;
    uint16_t summary_row;
    const Screen* first_pause = nullptr;
    const Screen* last = nullptr;
  };
  const Row table[] = {
      {6, 0, 0, 1, nullptr, &ROWS_6_ENTRIES_0},
      {6, 3, 0, 3, nullptr, &ROWS_6_ENTRIES_3},
      {6, 6, 1, 1, &ROWS_6_ENTRIES_6_FIRST, &ROWS_6_ENTRIES_6},
      {6, 7, 1, 2, nullptr, &ROWS_6_ENTRIES_7},
      {6, 16, 2, 3, nullptr, &ROWS_6_ENTRIES_16},
      {25, 0, 0, 1},
      {25, 1, 0, 2},
      {25, 2, 0, 2},
      {25, 3, 0, 3},
      {25, 43, 0, 23},
      {25, 44, 1, 1, &ENTRIES_44_FIRST},
      {25, 45, 1, 2},
      {25, 88, 2, 1},
      {25, 89, 2, 2},
      {25, 100, 2, 7},
      {43, 50, 0, 26, nullptr, &ROWS_43_ENTRIES_50},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(std::to_string(row.entries) + " entries on " + std::to_string(row.rows) + " rows");
    Listing fake(row.entries, row.rows);
    fake.keyboard.script.assign(row.pauses, SPACE);
    EXPECT_EQ(fake.run(), EXIT_LISTED);
    // A pause too many would find the script empty but still raise calls, so it fails here too.
    EXPECT_EQ(fake.keyboard.calls, row.pauses);
    EXPECT_EQ(fake.display.seen.size(), row.pauses);
    EXPECT_EQ(fake.cursor_row(), row.summary_row + 1);
    EXPECT_EQ(fake.text()[row.summary_row].substr(0, 11), "Bytes Used:");
    // A failed size check above does not end the test, so seen[0] is read only if it exists.
    if (row.first_pause && !fake.display.seen.empty()) {
      EXPECT_EQ(FakePlatform::text_of(fake.display.seen[0], 80), row.first_pause->text);
      EXPECT_EQ(FakePlatform::attributes_of(fake.display.seen[0], 80), row.first_pause->attributes);
    }
    if (row.last) expect_screen(fake, *row.last);
  }
}

// The system's own directories carry the hidden and system bits besides the directory bit (the
// recycle bin; the junctions of a user's profile carry the system bit alone): each is listed as
// a directory, white and with <DIR>, among the directories, and adds nothing to the bytes used.
TEST(ListingScreens, EveryEntryWithTheDirectoryBitIsADirectory) {
  Listing fake(0, 6);
  fake.drives.drives[3].root.children = {
      {"$RECYCLE.BIN", FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM},
      {"PAGEFILE.SYS", FILE_HIDDEN | FILE_SYSTEM, 4096},
      {"SENDTO", FILE_DIRECTORY | FILE_SYSTEM},
      {"README.TXT", 0, 100},
  };
  EXPECT_EQ(fake.run(), EXIT_LISTED);
  expect_screen(
      fake,
      {
          {
              "C:\\*.*                                                Free: 640k  3-07-89  1:07p",
              "PAGEFILE.SYS     4,096  3-07-89  1:07p ││ $RECYCLE.BIN <DIR>      3-07-89  1:07p",
              "SENDTO       <DIR>      3-07-89  1:07p ││ README  .TXT       100  3-07-89  1:07p",
              "Bytes Used:      4,196  in   4 Files.    Bytes Free:           0  of           0",
              "",
              "",
          },
          {
              "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSFFFFFFFFFFFFFFFFFFFFFFFFFDDDDDDDDDDDDDDD",
              "yyyyyyyyyyyygggggggggg bbbbbbbbbbbbbbb rr WWWWWWWWWWWWWWWWWW     bbbbbbbbbbbbbbb",
              "WWWWWWWWWWW WWWWWW     bbbbbbbbbbbbbbb rr ccccccccccccgggggggggg bbbbbbbbbbbbbbb",
              "RRRRRRRRRRRRNNNNNNNNNNRRRRRNNNRRRRRRRRRRRRRRRRRRRRRRRRNNNNNNNNNNRRRRRRNNNNNNNNNN",
              "................................................................................",
              "................................................................................",
          },
      });
}

TEST(ListingScreens, TitleOnlyWhenThereAreEntries) {
  Listing none(0);
  none.run();
  EXPECT_EQ(none.display.teletype_text, "");
  Listing three(3);
  three.run();
  EXPECT_EQ(three.display.teletype_text, "Corvane Program 1.0\n\rSorting...");
}

TEST(ListingScreens, EscapeAtAPauseAborts) {
  Listing fake(50);
  fake.keyboard.script = {{27, 0x01}};
  EXPECT_EQ(fake.run(), EXIT_ABORTED);
  EXPECT_EQ(fake.display.teletype_text, "Corvane Program 1.0\n\rSorting...\n\rAborted");
  std::vector<std::string> text = fake.text();
  EXPECT_EQ(text[23], "Press any key to continue");  // moved up one row by the line feed
  EXPECT_EQ(text[24], "Aborted");
  for (const std::string& row : text) EXPECT_EQ(row.find("Bytes Used:"), std::string::npos);
}

// 100 entries pause twice. The lead code answers the first pause and the scan code is kept for the
// second, which neither calls the keyboard nor records a key wait.
TEST(ListingScreens, ExtendedKeyAnswersTwoPauses) {
  Listing fake(100);
  fake.keyboard.script = {{0xE0, 0x50}};  // Down: lead code, then its scan code
  EXPECT_EQ(fake.run(), EXIT_LISTED);
  EXPECT_EQ(fake.keyboard.calls, 1u);
  EXPECT_EQ(fake.display.seen.size(), 1u);
}

// Character 0 is a lead code as well: it answers the first pause, and its scan code 27 then reads
// as Escape at the second.
TEST(ListingScreens, ScanCodeOfEscapeAtTheNextPauseAborts) {
  Listing fake(100);
  fake.keyboard.script = {{0, 27}};
  EXPECT_EQ(fake.run(), EXIT_ABORTED);
}

TEST(ListingScreens, NoKeyboardNeverWaits) {
  Listing fake(200);
  EXPECT_EQ(fake.run(), EXIT_LISTED);
  EXPECT_EQ(fake.keyboard.calls, 4u);  // every pause answered at once by 0xFFFF
}

TEST(HeaderBar, LongSpecificationsAndMemoryFigures) {
  FakePlatform fake;
  std::string spec = "c:\\" + std::string(40, 'a') + "\\*.*";  // 47 characters
  draw_header(spec);
  EXPECT_EQ(spec, "C:\\" + std::string(40, 'A') + "\\*.*");
  EXPECT_EQ(fake.text()[0], spec + "       Free: 640k  3-07-89  1:07p");
  EXPECT_EQ(fake.attributes()[0],
            std::string(40, 'S') + std::string(25, 'F') + std::string(15, 'D'));

  std::string longer = "C:\\" + std::string(100, 'B') + "\\*.*";
  draw_header(longer);
  // Too long a specification keeps its first 3 characters and its tail around the dots: 3 + 3 + 53
  // + 4 = 63 columns.
  std::string shown = "C:\\..." + std::string(53, 'B') + "\\*.*";
  ASSERT_EQ(shown.size(), 63u);
  // It covers "Free:" and the memory figure up to column 62; the "k" at 63 shows.
  EXPECT_EQ(fake.text()[0], shown + "k  3-07-89  1:07p");
  EXPECT_EQ(fake.text()[1], "");

  // Figures are cut to whole units and padded to three digits; the unit moves up only at 1024, so
  // 1023k stays in k.
  const std::pair<uint64_t, const char*> memory[] = {
      {640 * 1024, "640k"},     {1000 * 1024, "1000k"}, {1023 * 1024, "1023k"},
      {1024 * 1024, "  1M"},    {24ull << 30, " 24G"},  {3ull << 40, "  3T"},
      {5000ull << 40, "5000T"}, {512, "  0k"},
  };
  for (const auto& [bytes, text] : memory) EXPECT_EQ(memory_figure(bytes), text) << bytes;
}

TEST(HeaderBar, MidnightAndNoon) {
  FakePlatform fake;
  std::string spec = "C:\\*.*";
  fake.system.now.hours = 0;
  fake.system.now.minutes = 0;
  draw_header(spec);
  EXPECT_EQ(fake.text()[0].substr(74), "12:00a");
  fake.system.now.hours = 12;
  draw_header(spec);
  EXPECT_EQ(fake.text()[0].substr(74), "12:00p");
}

TEST(SummaryLine, FiguresEndAtTheirColumns) {
  FakePlatform fake;
  // In units of 4096 bytes, 20400126 free make 81,600,504K. The total of 1000000000 goes on to M,
  // as 4,000,000,000K would take 14 characters.
  fake.drives.drives[3].space = DriveSpace{0, 4096, 1000000000, 20400126};
  entry_count = 12345;
  VioSetCurPos(5, 0);
  draw_summary("C:\\*.*", 4294967295);
  // A 12-character figure covers the colon; a long count covers the "n" of "in"; figures
  // wider than 12 characters are scaled.
  EXPECT_EQ(fake.text()[5],
            "Bytes Used4294,967,295  i12345 Files.    Bytes Free: 81,600,504K  of  3,906,250M");
  EXPECT_EQ(fake.attributes()[5],
            "RRRRRRRRRRNNNNNNNNNNNNRRRNNNNNRRRRRRRRRRRRRRRRRRRRRRRNNNNNNNNNNNRRRRRNNNNNNNNNNN");
  uint16_t row, col;
  VioGetCurPos(&row, &col);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(col, 0);
}

TEST(SummaryLine, UnknownDriveShowsZeroes) {
  FakePlatform fake;
  // entry_count keeps its value between tests, so it is set again. Q is drive 17, which the table
  // lacks, so space() answers ERROR_INVALID_DRIVE.
  entry_count = 0;
  VioSetCurPos(1, 0);
  draw_summary("Q:\\*.*", 0);
  EXPECT_EQ(fake.text()[1],
            "Bytes Used:          0  in   0 Files.    Bytes Free:           0  of           0");
}

}  // namespace
