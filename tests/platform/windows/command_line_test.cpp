// The command line as Windows hands it over, split as the C runtime splits it.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
