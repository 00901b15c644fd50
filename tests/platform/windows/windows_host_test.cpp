// The Windows host's pure parts: the command line, console keys, short names, file times.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "code_page.h"
#include "command_line.h"
#include "console_display.h"
#include "control_hand_over.h"
#include "dir_read.h"
#include "host.h"
#include "host_error.h"
#include "keys.h"
#include "long_paths.h"
#include "metadata.h"
#include "search_policy.h"
#include "search_policy_cases.h"
#include "system.h"
#include "text_display.h"
#include "threads.h"

namespace {

TEST(WindowsCommandLine, SplitsAsTheCRuntimeDoes) {
  struct Case {
    std::wstring line;
    std::vector<std::wstring> arguments;
  };
  const Case cases[] = {
      {L"corvane.exe", {}},
      {L"\"C:\\Program Files\\corvane.exe\" a b", {L"a", L"b"}},
      {L"corvane \"My Documents\\*.TXT\"", {L"My Documents\\*.TXT"}},
      {L"corvane C:\\TMP\\ \t x", {L"C:\\TMP\\", L"x"}},
      {L"corvane a\\\\\"b c\"", {L"a\\b c"}},  // 2n backslashes: n, and a quote that groups
      {L"corvane a\\\"b", {L"a\"b"}},          // 2n+1: n, and a literal quote
      {L"corvane \"a\"\"b\"", {L"a\"b"}},      // "" inside quotes is a quote
      {L"corvane \"\"", {L""}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_command_line(c.line), c.arguments);
}

TEST(WindowsCommandLine, AQuoteAfterABackslashAtTheEndOfAnArgumentIsThatBackslash) {
  // cmd and PowerShell 5.1 hand "C:\" over as typed, and the C runtime reads \" as a quote: the
  // user meant a backslash, then the quote that ends the argument (no Windows name holds '"').
  // With the quote read as one, the rest of the line would be glued to the argument.
  struct Case {
    std::wstring line;
    std::vector<std::wstring> arguments;
  };
  const Case cases[] = {
      {L"corvane \"C:\\\"", {L"C:\\"}},
      {L"corvane \"C:\\Program Files\\\"", {L"C:\\Program Files\\"}},
      {L"corvane \"my notes.d\\\"", {L"my notes.d\\"}},
      {L"corvane \"C:\\Program Files\\\" *.TXT", {L"C:\\Program Files\\", L"*.TXT"}},
      {L"corvane C:\\\"", {L"C:\\"}},
      {L"corvane \"a\\\\\\\"", {L"a\\\\"}},  // 2n+1 backslashes: n, and the one meant
      {L"corvane \"a\\\"b\"", {L"a\"b"}},    // within an argument, \" is a quote
  };
  for (const Case& c : cases) EXPECT_EQ(split_command_line(c.line), c.arguments);
}

TEST(WindowsCommandLine, ArgumentsAsHostTextComeBackWhole) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  const Case cases[] = {
      {L"C:\\caf\u00e9\\*.*", "C:\\caf\xc3\xa9\\*.*"},
      {L"\u0424\u043e\u0442\u043e", "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe"},
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xf0\x9f\x98\x80"},
      {std::wstring{L'a', wchar_t(0xD83D), L'b'},
       "a\xed\xa0\xbd"
       "b"},  // an unpaired half
      {std::wstring{wchar_t(0xDE00)}, "\xed\xb8\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_from_utf16(c.wide), c.utf8);
    EXPECT_EQ(utf16_from_utf8(c.utf8), c.wide);
  }
}

KEY_EVENT_RECORD key(WORD vk, wchar_t ch, DWORD state = 0, bool down = true, WORD repeat = 1) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down;
  event.wRepeatCount = repeat;
  event.wVirtualKeyCode = vk;
  event.uChar.UnicodeChar = ch;
  event.dwControlKeyState = state;
  return event;
}

TEST(WindowsConsoleKeys, PcCodesByVirtualKey) {
  struct Case {
    KEY_EVENT_RECORD event;
    uint8_t ch, scan;
  };
  const Case cases[] = {
      {key(VK_ESCAPE, 0), 27, 0x01},  // Escape comes with character 0
      {key(VK_ESCAPE, 27, LEFT_ALT_PRESSED), 0, 0x01},
      {key(VK_UP, 0), 0xE0, 0x48},  // no ENHANCED_KEY flag: the virtual key decides
      {key(VK_NEXT, 0, ENHANCED_KEY), 0xE0, 0x51},
      {key(VK_DELETE, 0), 0xE0, 0x53},
      {key(VK_F1, 0), 0, 0x3B},
      {key(VK_F10, 0), 0, 0x44},
      {key(VK_F12, 0), 0, 0x86},
      {key('A', L'a', LEFT_ALT_PRESSED), 0, 0x1E},
      {key('A', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), '@', 0x03},  // AltGr types
      {key(VK_TAB, L'\t', SHIFT_PRESSED), 0, 0x0F},
      {key(VK_RETURN, L'\r'), 13, 0x1C},
      {key(VK_BACK, L'\b'), 8, 0x0E},
      {key('C', 3, LEFT_CTRL_PRESSED), 3, 0x2E},
      {key('E', L'\u00e9'), 0x82, 0},
      {key('X', L'\u4e2d'), '?', 0},
      {key(VK_PAUSE, 0), 0, 0},
  };
  for (const Case& c : cases) {
    std::deque<KBDKEYINFO> keys = keys_from_event(c.event);
    ASSERT_EQ(keys.size(), 1u) << c.event.wVirtualKeyCode;
    EXPECT_EQ(keys[0].chChar, c.ch) << c.event.wVirtualKeyCode;
    EXPECT_EQ(keys[0].chScan, c.scan) << c.event.wVirtualKeyCode;
  }
}

TEST(WindowsConsoleKeys, ReleasesModifiersAndRepeats) {
  EXPECT_TRUE(keys_from_event(key('A', L'a', 0, false)).empty());
  for (WORD vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL, VK_LWIN})
    EXPECT_TRUE(keys_from_event(key(vk, 0)).empty()) << vk;
  EXPECT_EQ(keys_from_event(key(VK_DOWN, 0, 0, true, 3)).size(), 3u);
  EXPECT_TRUE(keys_from_event(key('X', wchar_t(0xDE00))).empty());  // a pair's second half
}

// One entry of a directory read: its long name and the volume's short name.
struct VolumeEntry {
  std::wstring name;
  std::wstring short_name;
};

// A directory read as the Windows drive hands it to the search policy.
WindowsListing listing_of(std::vector<RawEntry> entries) {
  DirectoryRead read;
  read.entries = std::move(entries);
  return WindowsListing(L"C:\\", std::move(read));
}

WindowsListing directory_of(const std::vector<VolumeEntry>& entries) {
  std::vector<RawEntry> read;
  for (const VolumeEntry& entry : entries) read.push_back(RawEntry{entry.name, entry.short_name});
  return listing_of(std::move(read));
}

std::vector<std::string> shorts(const std::vector<VolumeEntry>& entries) {
  std::vector<std::string> out;
  WindowsListing names = directory_of(entries);
  for (const ShortName& name : names.short_names()) out.emplace_back(name.view());
  return out;
}

TEST(WindowsShortNames, TheVolumesOwnThenValidNamesThenAliases) {
  // The volume's names stand; a valid 8.3 long name reads upper-cased; the others get
  // aliases that avoid every name the directory holds.
  EXPECT_EQ(shorts({{L"My Documents", L"MYDOCU~1"}, {L"readme.txt", L""}, {L"a.c", L"A.C"}}),
            (std::vector<std::string>{"MYDOCU~1", "README.TXT", "A.C"}));
  EXPECT_EQ(shorts({{L"My Documents", L""}, {L"Other", L"MYDOCU~1"}, {L"con", L""}}),
            (std::vector<std::string>{"MYDOCU~2", "MYDOCU~1", "CON~1"}));
  EXPECT_EQ(shorts({{L"long file name.text", L""}, {L"long file name.tex2", L""}}),
            (std::vector<std::string>{"LONGFI~2.TEX", "LONGFI~1.TEX"}));  // in byte order
}

TEST(WindowsShortNames, AClashLeavesTheNameToTheEntryItNamesAsTyped) {
  // Two entries the volume gave one short name (Wine does, by a hash): the first in byte order
  // keeps it. An entry whose long name is that short name keeps it whatever the order, so the
  // name typed as it is and the name listed lead to the same entry.
  EXPECT_EQ(shorts({{L"project folder 1923", L"PROJ~01D"}, {L"project folder 1083", L"PROJ~01D"}}),
            (std::vector<std::string>{"PROJEC~1", "PROJ~01D"}));
  EXPECT_EQ(shorts({{L"A B C", L"ABC~1"}, {L"ABC~1", L""}}),
            (std::vector<std::string>{"ABC~2", "ABC~1"}));
}

// The host text (UTF-8, with an unpaired surrogate as utf8_from_utf16 writes it) of a name.
std::string host(const std::wstring& name) { return utf8_from_utf16(name); }

TEST(WindowsPathComponents, EveryEntryIsNamedAgainByItsNameAndItsShortName) {
  const std::wstring lone{L'a', wchar_t(0xD83D), L'b'};  // not valid UTF-16; NTFS allows it
  const std::vector<std::vector<VolumeEntry>> directories = {
      {{L"project folder 1083", L"PROJ~01D"}, {L"project folder 1923", L"PROJ~01D"}},
      {{L"A B C", L"ABC~1"}, {L"ABC~1", L""}, {L"abc~1", L""}},
      {{L"README.TXT", L""}, {L"readme.txt", L""}, {L"Readme.Txt", L""}},
      {{L"\u0424\u043e\u0442\u043e", L""}, {L"\u65e5\u672c\u8a9e.md", L""}, {lone, L""}},
      {{L"My Documents", L"MYDOCU~1"}, {L"MYDOCU~2", L""}, {L"my documents 2", L""}},
  };
  for (const std::vector<VolumeEntry>& entries : directories) {
    WindowsListing directory = directory_of(entries);
    const std::vector<ShortName> names = directory.short_names();
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string short_name(names[i].view());
      std::string lower = short_name;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      EXPECT_EQ(entry_named(directory, host(entries[i].name)), i) << short_name;
      EXPECT_EQ(entry_named(directory, short_name), i) << short_name;
      // In lower case too, unless that is another entry's long name, which names it first.
      size_t by_lower = i;
      for (size_t j = 0; j < entries.size(); ++j)
        if (host(entries[j].name) == lower) by_lower = j;
      EXPECT_EQ(entry_named(directory, lower), by_lower) << lower;
    }
  }
}

// The search policy's cases on the names a Windows read gives: UTF-16 long and short names, as
// the drive hands them to the policy: the entry each component names, and the entries each
// final component selects.
TEST(WindowsSearchPolicy, TheCasesOfEveryHostOnWindowsNames) {
  for (const PolicyDirectory& directory : policy_directories()) {
    if (directory.access != 05) continue;  // the walk's case
    std::vector<RawEntry> read;
    for (const PolicyEntry& entry : directory.entries)
      read.push_back(RawEntry{utf16_from_utf8(entry.name), utf16_from_utf8(entry.volume)});
    WindowsListing names = listing_of(read);
    std::vector<std::string> shorts;
    for (const ShortName& name : names.short_names()) shorts.emplace_back(name.view());
    EXPECT_EQ(shorts, directory.short_names) << directory.what;
    for (const ComponentCase& c : directory.components) {
      WindowsListing fresh = listing_of(read);
      EXPECT_EQ(entry_named(fresh, c.component), c.entry) << directory.what << ": " << c.component;
    }
    for (const SearchCase& c : directory.searches) {
      WindowsListing fresh = listing_of(read);
      std::vector<std::string> listed;
      for (uint32_t index : selected_entries(fresh, c.final_component, true))
        listed.emplace_back(index == DOT_ENTRY       ? "."
                            : index == DOT_DOT_ENTRY ? ".."
                                                     : fresh.short_names()[index].view());
      EXPECT_EQ(listed, c.listed) << directory.what << ": " << c.final_component;
    }
  }
}

TEST(WindowsPathComponents, NameThenShortNameThenNameInAnyCase) {
  const std::wstring lone{L'a', wchar_t(0xD83D), L'b'};
  const std::vector<VolumeEntry> entries = {{L"\u0424\u043e\u0442\u043e", L""},
                                            {lone, L""},
                                            {L"Notes", L""},
                                            {L"NOTES~1", L""},
                                            {L"notes old", L"NOTES~1"}};
  WindowsListing directory = directory_of(entries);
  const std::vector<ShortName> names = directory.short_names();
  struct Case {
    std::string component;
    std::optional<size_t> entry;
  };
  const Case cases[] = {
      {"\u0444\u043e\u0442\u043e", 0},  // фото: Фото in another case
      {"\u0424\u041e\u0422\u041e", 0},  // ФОТО
      {host(lone), 1},                  // the surrogate as it is
      {"A\xed\xa0\xbd"
       "B",
       1},  // in another case
      {"a\xed\xa0\xbe"
       "b",
       std::nullopt},         // another surrogate
      {"a_b", std::nullopt},  // the name's CP437 form names nothing
      {"a?b", std::nullopt},
      {"NOTES", 2},                       // Notes's short name
      {"NOTES~1", 3},                     // a long name that is a short name
      {std::string(names[4].view()), 4},  // the alias of the entry that lost it
      {"NOTES OLD", 4},
      {"\u0424\u043e\u0442", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(entry_named(directory, c.component), c.entry) << c.component;
}

TEST(WindowsPathComponents, TheNameOfADirectoryThatCannotBeRead) {
  EXPECT_EQ(short_name_alone("Program Files").view(), "PROGRA~1");
  EXPECT_EQ(short_name_alone("sub").view(), "SUB");
  EXPECT_EQ(short_name_alone("\u0424\u043e\u0442\u043e").view(), "____~1");
}

TEST(WindowsPaths, DrivesOfPathsAndTheFormsTheCallsAreGiven) {
  EXPECT_EQ(drive_of(L"C:\\Users"), 3);
  EXPECT_EQ(drive_of(L"d:\\"), 4);
  // A network directory, as PowerShell allows for a working directory: on no drive.
  EXPECT_EQ(drive_of(L"\\\\server\\share\\dir"), 0);
  EXPECT_EQ(drive_of(L"\\\\?\\UNC\\server\\share"), 0);
  // The free-space calls fail past 260 characters on a path without the extended form.
  EXPECT_EQ(space_query_path(L"C:\\"), L"\\\\?\\C:\\");
  EXPECT_EQ(space_query_path(L"C:\\a\\b"), L"\\\\?\\C:\\a\\b\\");
  EXPECT_EQ(space_query_path(L"\\\\server\\share\\d"), L"\\\\?\\UNC\\server\\share\\d\\");
}

TEST(WindowsLinks, OnlyATargetThatIsNotThereMakesALinkDangling) {
  // Opening the target is refused for reasons that say nothing of where the link leads:
  // Windows checks the target's own permissions when it is opened (ERROR_ACCESS_DENIED), a
  // file held open without sharing refuses it (ERROR_SHARING_VIOLATION), a drive without its
  // medium is not ready (ERROR_NOT_READY).
  // The services' codes that share the system's names have the system's values.
  for (DWORD error : std::initializer_list<DWORD>{ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                                                  ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME,
                                                  ERROR_INVALID_NAME, ERROR_CANT_RESOLVE_FILENAME})
    EXPECT_TRUE(target_missing(error)) << error;
  for (DWORD error : std::initializer_list<DWORD>{ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                                                  ERROR_NOT_READY, ERROR_GEN_FAILURE})
    EXPECT_FALSE(target_missing(error)) << error;
}

TEST(WindowsErrors, ADriveWithoutItsMediumIsNotReady) {
  // With SEM_FAILCRITICALERRORS a search of an empty card reader or DVD drive fails with
  // ERROR_NOT_READY instead of bringing up the system's "No disk" dialog.
  EXPECT_EQ(failure_of(21, "FindFirstFileExW").code, ERROR_NOT_READY);
  EXPECT_EQ(describe_error(ERROR_NOT_READY), "Drive not ready");
}

TEST(WindowsTextMode, TheCodePageThatWillShowTheText) {
  // With a console the console shows it (a pager passes it on); without one, the OEM code page.
  EXPECT_EQ(text_code_page(437, 850), 437u);
  EXPECT_EQ(text_code_page(CP_UTF8, 437), UINT{CP_UTF8});
  EXPECT_EQ(text_code_page(0, 866), 866u);
}

std::string glyph(const GlyphTable& table, uint8_t code) {
  return std::string(table[code].bytes, table[code].length);
}

TEST(WindowsTextMode, EachCharacterInTheCodePageOrItsNearestAscii) {
  struct Case {
    UINT code_page;
    std::string divider, e_acute, sigma;  // CP437 0xB3, 0x82, 0xE4
  };
  const Case cases[] = {
      {437, "\xb3", "\x82", "\xe4"},
      {CP_UTF8, "\xe2\x94\x82", "\xc3\xa9", "\xce\xa3"},
      {850, "\xb3", "\x82", "S"},
      {866, "\xb3", "e", "S"},
      {1252, "|", "\xe9", "S"},  // not the best fit: a look-alike is no character of the code page
      {1253, "|", "e", "\xd3"},
      {932, "|", "e", "S"},  // the two-byte forms would take two columns
  };
  for (const Case& c : cases) {
    GlyphTable table = glyphs_for_code_page(c.code_page);
    EXPECT_EQ(glyph(table, 0xB3), c.divider) << c.code_page;
    EXPECT_EQ(glyph(table, 0x82), c.e_acute) << c.code_page;
    EXPECT_EQ(glyph(table, 0xE4), c.sigma) << c.code_page;
    for (int code = 0; code < 256; ++code) {
      std::string text = glyph(table, static_cast<uint8_t>(code));
      if (code >= 0x20 && code < 0x7F) {
        EXPECT_EQ(text, std::string(1, char(code))) << code;
      }
      // No control character is written, and every cell is one column of text.
      if (c.code_page != CP_UTF8) {
        EXPECT_EQ(text.size(), 1u) << c.code_page << " " << code;
      }
      for (char byte : text) EXPECT_FALSE(byte >= 0 && byte < 0x20) << c.code_page << " " << code;
    }
  }
}

TEST(WindowsTextMode, AReaderGoneIsNoFailure) {
  // A pipe whose reader closed it: ERROR_BROKEN_PIPE, ERROR_NO_DATA on Windows, and
  // ERROR_PIPE_NOT_CONNECTED under Wine. A full disk is a failure.
  for (DWORD error : {109ul, 232ul, 233ul}) EXPECT_TRUE(reader_gone(error)) << error;
  for (DWORD error : {5ul, 6ul, 112ul}) EXPECT_FALSE(reader_gone(error)) << error;
}

TEST(WindowsHostText, OneCp437CharacterForEachCharacterOfAName) {
  WindowsSystem system;
  EXPECT_EQ(system.cp437_from_host("caf\xc3\xa9"), "caf\x82");
  EXPECT_EQ(system.cp437_from_host("\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe"), "____");  // Фото
  EXPECT_EQ(system.cp437_from_host("\xf0\x9f\x98\x80!"), "_!");                   // U+1F600
  // An unpaired surrogate, three bytes of host text, is one character of the name.
  EXPECT_EQ(system.cp437_from_host(utf8_from_utf16(std::wstring{L'a', wchar_t(0xD83D), L'b'})),
            "a_b");
  EXPECT_EQ(system.cp437_from_host("a\xff"
                                   "b"),
            "a_b");
}

TEST(WindowsHost, AMissingDiskIsNeverASystemDialog) {
  SetErrorMode(0);
  std::unique_ptr<Host> host = start_host(0, nullptr);
  EXPECT_TRUE(GetErrorMode() & SEM_FAILCRITICALERRORS);
  host->finish();
}

CONSOLE_SCREEN_BUFFER_INFO window(SHORT top, SHORT bottom) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  info.dwSize = COORD{80, 9001};
  info.srWindow = SMALL_RECT{0, top, 79, bottom};
  return info;
}

TEST(WindowsConsole, TheScreensRowsFromTheWindow) {
  // A console whose buffer cannot be read (the query fails) is taken as 25 rows, never as the
  // one row a zeroed answer would give.
  EXPECT_EQ(console_rows(nullptr), 25);
  CONSOLE_SCREEN_BUFFER_INFO rows50 = window(100, 149), rows300 = window(0, 299),
                             none = window(10, 5);
  EXPECT_EQ(console_rows(&rows50), 50);
  EXPECT_EQ(console_rows(&rows300), 255);
  EXPECT_EQ(console_rows(&none), 25);
}

TEST(WindowsConsole, TallScreensAreWrittenInBands) {
  // One WriteConsoleOutputW of 80 by 255 cells is 81,600 bytes; consoles before Windows 8 take
  // about 64 KB a call at most.
  struct Case {
    int first, last, cols;
    size_t bands;
  };
  const Case cases[] = {{0, 254, 80, 3}, {0, 24, 80, 1}, {7, 7, 80, 1}, {0, 254, 255, 8}};
  for (const Case& c : cases) {
    std::vector<RowBand> bands = write_bands(c.first, c.last, c.cols);
    ASSERT_EQ(bands.size(), c.bands) << c.last << " " << c.cols;
    int next = c.first;
    for (const RowBand& band : bands) {
      EXPECT_EQ(band.first, next);
      EXPECT_LE(size_t(band.last - band.first + 1) * c.cols * sizeof(CHAR_INFO), WRITE_LIMIT);
      next = band.last + 1;
    }
    EXPECT_EQ(next, c.last + 1);
  }
  EXPECT_LE(WRITE_LIMIT, 64u * 1024 - 1);
}

TEST(WindowsConsoleKeys, ControlCAsAKeyWhereTheConsoleDoesNotSignalIt) {
  EXPECT_TRUE(is_control_c(key('C', 3, LEFT_CTRL_PRESSED)));
  EXPECT_TRUE(is_control_c(key('C', 3, RIGHT_CTRL_PRESSED | SHIFT_PRESSED)));
  EXPECT_FALSE(is_control_c(key('C', L'c')));
  EXPECT_FALSE(is_control_c(key('C', 3, LEFT_CTRL_PRESSED, false)));
  // ReadConsoleInputW gives every key whatever the mode; only a mode without processed input,
  // left in force because the keyboard's own could not be set, lets Ctrl+C through as a key.
  EXPECT_FALSE(control_c_is_a_key(true, true, 0));
  EXPECT_FALSE(control_c_is_a_key(false, true, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT));
  EXPECT_TRUE(control_c_is_a_key(false, true, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  EXPECT_FALSE(control_c_is_a_key(false, false, 0));
}

TEST(WindowsConsoleKeys, ControlBreakIsNoKeyToPageOn) {
  EXPECT_TRUE(is_control_break(key(VK_CANCEL, 3, LEFT_CTRL_PRESSED)));
  EXPECT_TRUE(is_control_break(key(VK_CANCEL, 0)));
  EXPECT_FALSE(is_control_break(key(VK_CANCEL, 0, LEFT_CTRL_PRESSED, false)));
  EXPECT_TRUE(keys_from_event(key(VK_CANCEL, 3, LEFT_CTRL_PRESSED)).empty());
}

TEST(WindowsControlHandOver, TheConsoleGoesToOneThreadOnly) {
  struct Parts {
    int id = 0;
  };
  {
    HandOver<Parts> ended_by_control_c;
    ended_by_control_c.offer(Parts{7});
    std::optional<Parts> taken = ended_by_control_c.take_for_handler();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, 7);
    EXPECT_FALSE(ended_by_control_c.take_back());  // the program must leave the parts alone
  }
  {
    HandOver<Parts> ended_by_itself;
    ended_by_itself.offer(Parts{7});
    EXPECT_TRUE(ended_by_itself.take_back());
    EXPECT_FALSE(ended_by_itself.take_for_handler());  // the handler has nothing to give back
  }
  // Ctrl+C while the program ends: whichever comes first has the parts, the other knows it.
  for (int round = 0; round < 200; ++round) {
    HandOver<Parts> race;
    race.offer(Parts{round});
    std::optional<Parts> handler;
    bool program = false;
    {
      Thread control_c([&] { handler = race.take_for_handler(); });
      program = race.take_back();
    }
    EXPECT_NE(handler.has_value(), program) << round;
  }
}

TEST(WindowsFileTimes, TheZoneRulesThatCanBeHad) {
  // Wine has no dynamic time zone call; a zone that cannot be read at all (both queries give
  // TIME_ZONE_ID_INVALID) leaves the system's offset of now, which needs no query.
  EXPECT_EQ(zone_rules(true, TIME_ZONE_ID_DAYLIGHT, TIME_ZONE_ID_DAYLIGHT), ZoneRules::by_year);
  EXPECT_EQ(zone_rules(true, TIME_ZONE_ID_INVALID, TIME_ZONE_ID_STANDARD), ZoneRules::present);
  EXPECT_EQ(zone_rules(false, TIME_ZONE_ID_UNKNOWN, TIME_ZONE_ID_UNKNOWN), ZoneRules::present);
  EXPECT_EQ(zone_rules(true, TIME_ZONE_ID_INVALID, TIME_ZONE_ID_INVALID), ZoneRules::offset_now);
  EXPECT_EQ(zone_rules(false, TIME_ZONE_ID_INVALID, TIME_ZONE_ID_INVALID), ZoneRules::offset_now);
}

FILETIME file_time(int64_t seconds) {
  uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

TEST(WindowsFileTimes, PackedWithTheClamps) {
  // The tests run with TZ=UTC.
  PackedTime stamp = pack_file_time(file_time(981173100));  // 2001-02-03 04:05 UTC
  EXPECT_EQ(stamp.date, (21 << 9) | (2 << 5) | 3);
  EXPECT_EQ(stamp.time, (4 << 11) | (5 << 5));
  EXPECT_EQ(pack_file_time(file_time(0)).date, (0 << 9) | (1 << 5) | 1);    // 1970
  EXPECT_EQ(pack_file_time(FILETIME{0, 0}).date, (0 << 9) | (1 << 5) | 1);  // not recorded
  EXPECT_EQ(pack_file_time(file_time(5000000000LL)).date, (127 << 9) | (12 << 5) | 31);  // 2128
}

}  // namespace
