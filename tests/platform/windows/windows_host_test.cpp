// The Windows host's pure parts: the command line, console keys, short names, file times.
#include <gtest/gtest.h>

#include "command_line.h"
#include "console_keys.h"
#include "windows_drive.h"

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

std::vector<std::string> shorts(const std::vector<VolumeEntry>& entries) {
  std::vector<std::string> out;
  for (const ShortName& name : short_names_of(entries)) out.emplace_back(name.view());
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
