/*
 * Feeds lists of long names to assign_short_names and compares the 8.3 names that come back,
 * position by position, with fixed tables or with a second run in another order. The later tests
 * take the pieces around that: is_valid_short_name for the shape of a name, and compile_pattern
 * with matches for searching by one.
 */
#include "short_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> shorts_of(const std::vector<std::string>& names) {
  // The views borrow the characters of the caller's strings, so names has to outlive the call
  // below; the results are copied into strings of their own.
  std::vector<std::string_view> views(names.begin(), names.end());
  std::vector<std::string> out;
  for (const ShortName& s : assign_short_names(views)) out.emplace_back(s.view());
  return out;
}

TEST(ShortNames, AssignsTheTable) {
  struct Row {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  // Aliases are numbered by the byte order of the names, not by their place in the list: two
  // spaces sort before ". .", which sorts before "...", hence _~1, _~2 and _~3 from last to first.
  // A name that is already valid 8.3 keeps its form, so ABCDEFGHI has to skip ABCDEF~1 and take
  // ~2.
  const Row rows[] = {
      {{"Makefile"}, {"MAKEFILE"}},
      {{"readme.txt", "README.TXT"}, {"README~1.TXT", "README.TXT"}},
      {{".bashrc"}, {"BASHRC~1"}},
      {{"My Projects"}, {"MYPROJ~1"}},
      {{"config.json"}, {"CONFIG~1.JSO"}},
      {{"foo.tar.gz"}, {"FOOTAR~1.GZ"}},
      {{".", ".."}, {".", ".."}},
      {{"con", "CON.TXT", "lpt1", "com0"}, {"CON~1", "CON~1.TXT", "LPT1~1", "COM0"}},
      {{"a+b", "x[1]", "semi;colon", "sp ace"}, {"A_B~1", "X_1_~1", "SEMI_C~1", "SPACE~1"}},
      {{"...", ". .", "  "}, {"_~3", "_~2", "_~1"}},
      {{"caf\xc3\xa9.txt"}, {"CAF\x82.TXT"}},
      {{"\xe2\x82\xac.txt"}, {"_~1.TXT"}},
      {{"bad\xff"}, {"BAD_~1"}},
      {{"trailing."}, {"TRAILI~1"}},
      {{"ABCDEFGHI", "ABCDEF~1"}, {"ABCDEF~2", "ABCDEF~1"}},
  };
  for (const Row& row : rows) EXPECT_EQ(shorts_of(row.names), row.expected) << row.names[0];
}

TEST(ShortNames, TenthAliasTakesTwoDigits) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("longfilename" + std::to_string(i) + ".txt");
  std::vector<std::string> shorts = shorts_of(names);
  EXPECT_EQ(shorts[0], "LONGFI~1.TXT");
  EXPECT_EQ(shorts[8], "LONGFI~9.TXT");
  // The base stays within 8 characters, so a second digit costs a letter of the basis: 5 letters,
  // the tilde and 2 digits.
  EXPECT_EQ(shorts[9], "LONGF~10.TXT");
}

// Many names on one alias basis: every short name unique, valid and independent of the order
// the directory gives the names in.
TEST(ShortNames, ManyNamesShareOneBasis) {
  std::vector<std::string> names;
  // With 12000 names the numbers reach five digits, which leaves only two letters of the basis
  // before the tilde.
  for (int i = 0; i < 12000; ++i) names.push_back("same basis " + std::to_string(i) + ".data");
  std::vector<std::string> shorts = shorts_of(names);
  std::set<std::string> unique(shorts.begin(), shorts.end());
  EXPECT_EQ(unique.size(), names.size());
  for (const std::string& s : shorts) EXPECT_TRUE(is_valid_short_name(s)) << s;

  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> again = shorts_of(reversed);
  // Turning the second result round pairs each short name with the same long name as in the first
  // run, so the vectors can be compared directly.
  std::reverse(again.begin(), again.end());
  EXPECT_EQ(again, shorts);
}

TEST(ShortNames, Validity) {
  EXPECT_TRUE(is_valid_short_name("A"));
  EXPECT_TRUE(is_valid_short_name("ABCDEFGH.IJK"));
  EXPECT_TRUE(is_valid_short_name("!#$%&'()"));
  // Bytes from 0x80 up count as valid characters, one each.
  EXPECT_TRUE(is_valid_short_name("\x80\xff"));
  EXPECT_FALSE(is_valid_short_name(""));
  EXPECT_FALSE(is_valid_short_name("ABCDEFGHI"));
  EXPECT_FALSE(is_valid_short_name("A.BCDE"));
  EXPECT_FALSE(is_valid_short_name("A."));
  EXPECT_FALSE(is_valid_short_name(".A"));
  EXPECT_FALSE(is_valid_short_name("a"));
  EXPECT_FALSE(is_valid_short_name("A B"));
  EXPECT_FALSE(is_valid_short_name("A.B.C"));
  EXPECT_FALSE(is_valid_short_name("A+B"));
}

TEST(ShortPatterns, MatchTheTable) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "*." asks for an empty extension, and "?" may stand for nothing only at the end of a part:
  // TES? takes TES, but ?EST does not. An overlong pattern is cut to 8 and 3 characters before it
  // is compared.
  const Row rows[] = {
      {"*.*", "README.TXT", true},   {"*.*", "MAKEFILE", true},   {"*.*", ".", true},
      {"*.*", "..", true},           {"*", "MAKEFILE", true},     {"*", "README.TXT", false},
      {"*", ".", true},              {"*.C", "A.C", true},        {"*.C", "Y.CPP", false},
      {"*.C", "Y.CX", false},        {"A*B.C", "AXYZ.C", true},   {"A*.C", "AXYZ.C", true},
      {"A*B.C", "B.C", false},       {"TES?", "TES", true},       {"TES?", "TEST", true},
      {"TES?", "TESTS", false},      {"?EST", "TES", false},      {"?EST", "BEST", true},
      {"*.", "MAKEFILE", true},      {"*.", "A.C", false},        {".", ".", true},
      {".", "..", false},            {"..", "..", true},          {"..", ".", false},
      {"readme.txt", "README.TXT", true}, {"VERYLONGNAME.TEXT", "VERYLONG.TEX", true},
      {"*.*", "CAF\x82.TXT", true},  {"???????.???", "ABCDEFGH.TXT", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(matches(compile_pattern(row.pattern), row.name), row.match)
        << row.pattern << " against " << row.name;
}

}  // namespace
