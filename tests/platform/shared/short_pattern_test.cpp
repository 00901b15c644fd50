/*
 * Two tables check the short-name code: one compiles each pattern and matches it against a name,
 * the other asks which final components count as host names. Rows are independent, and a failing
 * one prints its input without stopping the rest.
 */
#include "short_pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortPatterns, MatchTheTable) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Base and extension are matched apart, so "*" refuses README.TXT while "*.*" takes MAKEFILE.
  // Whatever follows a star within a part is ignored ("A*B.C" takes AXYZ.C), and "?" may stand for
  // nothing only past the name's end: "TES?" takes TES, "?EST" does not.
  const Row rows[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "MAKEFILE", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "MAKEFILE", true},
      {"*", "README.TXT", false},
      {"*", ".", true},
      {"*.C", "A.C", true},
      {"*.C", "Y.CPP", false},
      {"*.C", "Y.CX", false},
      {"A*B.C", "AXYZ.C", true},
      {"A*.C", "AXYZ.C", true},
      {"A*B.C", "B.C", false},
      {"TES?", "TES", true},
      {"TES?", "TEST", true},
      {"TES?", "TESTS", false},
      {"?EST", "TES", false},
      {"?EST", "BEST", true},
      {"*.", "MAKEFILE", true},
      {"*.", "A.C", false},
      {".", ".", true},
      {".", "..", false},
      {"..", "..", true},
      {"..", ".", false},
      {"readme.txt", "README.TXT", true},
      {"VERYLONGNAME.TEXT", "VERYLONG.TEX", true},
      {"*.*", "CAF\x82.TXT", true},
      {"???????.???", "ABCDEFGH.TXT", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(matches(compile_pattern(row.pattern), row.name), row.match)
        << row.pattern << " against " << row.name;
}

TEST(ShortPattern, WhichFinalComponentsAreLookedUpAsHostNamesFirst) {
  // The true rows have a dot and no wildcard; MAKEFILE, without a dot, is false.
  const std::pair<const char*, bool> rows[] = {
      {"CMAKELISTS.TXT", true},
      {"NOTES FOR LATER.MARKDOWN", true},
      {"cmakelists.txt", true},
      {"README.TXT", true},  // an 8.3 name too: a host name first
      {"readme.txt", true},
      {"*.TXT", false},
      {"VERY?LONGNAME.TXT", false},
      {".", false},
      {"..", false},
      {"MAKEFILE", false},
      {"A.B.C", true},
      {"CON.TXT", true},
  };
  for (const auto& [component, lookup] : rows)
    EXPECT_EQ(is_host_name_lookup(component), lookup) << component;
}

}  // namespace
