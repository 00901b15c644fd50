// The program's arguments as Windows hands them over: one UTF-16 command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a command line as the C runtime does: the program's name first, up to the first blank
// or within quotes, taken whole; then arguments separated by blanks, where quotes group, 2n
// backslashes before a quote give n backslashes and a quoting quote, 2n+1 give n and a literal
// quote, other backslashes are themselves, and "" inside quotes is a literal quote. Returns the
// arguments after the program's name.
std::vector<std::wstring> split_command_line(std::wstring_view line);

// UTF-16 text in CP437: "_" for every character CP437 cannot hold, every control character and
// every unpaired surrogate.
std::string cp437_from_utf16(std::wstring_view text);
