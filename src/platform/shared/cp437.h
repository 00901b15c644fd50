// Code page 437: the screen's character set, and conversions to and from host text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The host's character set: UTF-8, or another, in which the screen is shown as its nearest
// ASCII and keys are read as Latin-1.
enum class Charset { utf8, ascii };

// The Unicode character each CP437 code is shown as (0x00 as a space, 0x01 as U+263A,
// 0xB3 as U+2502, ...). None is a control character.
extern const std::array<char32_t, 256> CP437_GLYPHS;

// The nearest ASCII character for each CP437 code, for terminals without UTF-8 (0xB3 as '|',
// letters without their accents, '?' for the rest). All are printable.
extern const std::array<char, 256> CP437_ASCII;

// The CP437 code whose glyph is c, or 0 when CP437 cannot hold c. Control characters and the
// glyphs of the control codes (0x01-0x1F, 0x7F) never map: they are not text in a name.
uint8_t cp437_from_unicode(char32_t c);

// Decodes one UTF-8 character at text[pos] and advances pos past it. Returns INVALID_UTF8 for a
// byte that does not start a valid, shortest-form character (pos then advances by one byte).
inline constexpr char32_t INVALID_UTF8 = 0xFFFFFFFF;
char32_t decode_utf8(std::string_view text, size_t& pos);

// Appends the UTF-8 form of c.
void append_utf8(std::string& out, char32_t c);

// Converts UTF-8 text to CP437: every character CP437 cannot hold, every invalid byte and every
// control character becomes replacement.
std::string cp437_from_utf8(std::string_view text, char replacement = '_');

// The CP437 form of a host name (UTF-8) with 0 standing for every character CP437 cannot hold,
// so that it equals no short name and matches no pattern where such a character stands.
inline std::string exact_cp437(std::string_view host_name) {
  return cp437_from_utf8(host_name, '\0');
}

// Converts CP437 text to UTF-8 by the glyph table.
std::string utf8_from_cp437(std::string_view text);
