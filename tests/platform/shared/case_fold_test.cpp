#include "case_fold.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <locale.h>
#include <wctype.h>
#endif

namespace {

TEST(CaseFold, NamesEqualWithoutRegardToCase) {
  struct Row {
    const char* a;
    const char* b;
    bool equal;
  };
  const Row rows[] = {
      {"My Projects", "MY PROJECTS", true},
      {"\u0424\u043e\u0442\u043e", "\u0444\u041e\u0422\u041e", true},  // Фото, фОТО
      {"\u0142\u00f3d\u017a", "\u0141\u00d3D\u0179", true},            // łódź, ŁÓDŹ
      {"\u03b1\u03b2\u03b3", "\u0391\u0392\u0393", true},              // Greek
      {"\u65e5\u672c\u8a9e.md", "\u65e5\u672c\u8a9e.MD", true},        // no case, then ASCII
      {"stra\u00dfe", "STRA\u1e9eE", true},                            // ß and capital ẞ
      {"\u212a", "k", true},                                           // the Kelvin sign
      {"caf\xe9", "CAF\xe9", true},     // a byte that is not UTF-8 matches itself
      {"caf\xe9", "caf\xc9", false},    // and no other
      {"caf\xe9", "caf\u00e9", false},  // nor the character it would be in Latin-1
      {"ab", "abc", false},
      {"\u0424", "\u0425", false},
      {"", "", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(equal_ignoring_case(row.a, row.b), row.equal) << row.a << " " << row.b;
    EXPECT_EQ(equal_ignoring_case(row.b, row.a), row.equal) << row.b << " " << row.a;
  }
}

#ifndef _WIN32
// The table holds what the C library of a UTF-8 locale gives, for every character.
TEST(CaseFold, LowerCaseAsTheCLibraryGivesIt) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale here";
  size_t differing = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    auto expected = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
    if (lower_case(c) != expected && ++differing <= 5)
      ADD_FAILURE() << std::hex << "U+" << static_cast<uint32_t>(c) << ": "
                    << static_cast<uint32_t>(lower_case(c)) << " not "
                    << static_cast<uint32_t>(expected);
  }
  freelocale(utf8);
  EXPECT_EQ(differing, 0u);
}
#endif

}  // namespace
