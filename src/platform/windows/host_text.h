// Names and text as Windows keeps them (UTF-16) and as the program's host text (UTF-8).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
