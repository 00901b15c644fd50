#include "case_fold.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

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
      {"\u03c3\u03bf\u03c6\u03bf\u03c2", "\u03a3\u039f\u03a6\u039f\u03a3", true},  // final sigma
      {"\u65e5\u672c\u8a9e.md", "\u65e5\u672c\u8a9e.MD", true},  // no case, then ASCII
      {"stra\u00dfe", "STRA\u1e9eE", true},                      // ß and capital ẞ
      {"\u212a", "k", true},                                     // the Kelvin sign
      {"\u017fort", "SORT", true},                               // long s
      {"\u13a0\u13f0", "\uab70\u13f8", true},                    // Cherokee, both cases
      {"\U00010400", "\U00010428", true},                        // Deseret, beyond 16 bits
      {"stra\u00dfe", "STRASSE", false},  // ß is one letter to simple folding, never "ss"
      {"\u0130", "i", false},             // İ folds to i only in Turkic folding
      {"caf\xe9", "CAF\xe9", true},       // a byte that is not UTF-8 matches itself
      {"caf\xe9", "caf\xc9", false},      // and no other
      {"caf\xe9", "caf\u00e9", false},    // nor the character it would be in Latin-1
      {"ab", "abc", false},
      {"\u0424", "\u0425", false},
      {"", "", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(equal_ignoring_case(row.a, row.b), row.equal) << row.a << " " << row.b;
    EXPECT_EQ(equal_ignoring_case(row.b, row.a), row.equal) << row.b << " " << row.a;
  }
}

// Every character folds as Unicode's data beside the table's script says: by the mappings of
// status C or S, else to itself.
TEST(CaseFold, EveryCharacterFoldsAsUnicodesDataSays) {
  std::ifstream data(CORVANE_CASE_FOLDING);
  ASSERT_TRUE(data) << CORVANE_CASE_FOLDING;
  std::map<char32_t, char32_t> folding;
  for (std::string line; std::getline(data, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, status, mapping;
    std::getline(fields, code, ';');
    std::getline(fields >> std::ws, status, ';');
    std::getline(fields >> std::ws, mapping, ';');
    if (status == "C" || status == "S")
      folding[static_cast<char32_t>(std::stoul(code, nullptr, 16))] =
          static_cast<char32_t>(std::stoul(mapping, nullptr, 16));
  }
  ASSERT_GT(folding.size(), 1400u) << "too few mappings read from " << CORVANE_CASE_FOLDING;
  size_t differing = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    auto known = folding.find(c);
    char32_t expected = known == folding.end() ? c : known->second;
    if (fold_case(c) != expected && ++differing <= 5)
      ADD_FAILURE() << std::hex << "U+" << static_cast<uint32_t>(c) << ": "
                    << static_cast<uint32_t>(fold_case(c)) << " not "
                    << static_cast<uint32_t>(expected);
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
