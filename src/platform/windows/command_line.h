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

// Windows text (UTF-16) as the program's host text: UTF-8, an unpaired surrogate written as the
// three bytes its code would take (so that every name, even one that is not valid UTF-16,
// comes back whole from utf16_from_utf8).
std::string utf8_from_utf16(std::wstring_view text);

// Decodes one character of host text at text[pos] and advances pos past it: a UTF-8 character,
// or an unpaired surrogate as utf8_from_utf16 writes it (its code, 0xD800 to 0xDFFF); for a
// byte that starts neither, INVALID_UTF8, pos then one byte on.
char32_t decode_host_text(std::string_view text, size_t& pos);

// Host text back in UTF-16: the inverse of utf8_from_utf16; a byte that starts no character
// stands for the code unit of its value.
std::wstring utf16_from_utf8(std::string_view text);
