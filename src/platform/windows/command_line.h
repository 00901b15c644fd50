// The program's arguments as Windows hands them over: one UTF-16 command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a command line as the C runtime does: the program's name first, up to the first blank
// or within quotes, taken whole; then arguments separated by blanks, where quotes group, 2n
// backslashes before a quote give n backslashes and a quoting quote, 2n+1 give n and a literal
// quote, other backslashes are themselves, and "" inside quotes is a literal quote. Returns the
// arguments after the program's name. One rule differs, for paths typed as cmd and PowerShell
// pass them on ("C:\Program Files\"): 2n+1 backslashes before a quote that ends the line or
// comes before a blank give n + 1 backslashes, and the quote ends the quoting. No Windows name
// holds '"', and the C runtime's reading would glue the rest of the line to the argument.
std::vector<std::wstring> split_command_line(std::wstring_view line);
