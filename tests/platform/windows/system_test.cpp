// The Windows system services' conversions of host text.
#include "system.h"

#include <gtest/gtest.h>

#include "host_text.h"

namespace {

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

}  // namespace
