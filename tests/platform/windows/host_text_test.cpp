// Windows text as the program's host text and back, every name whole.
#include "host_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

}  // namespace
