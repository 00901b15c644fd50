// The code page text is written in where it is not written to a console: a pipe, a file.
#pragma once

#include "screen_text.h"
#include "win32.h"

// The code page that will show text written to a pipe or a file: the console's output code page
// when the process has a console (0 when it has none), since the console shows what a pager
// such as more passes on and chcp sets it; otherwise the OEM code page, as the system's own
// console tools write.
UINT text_code_page(UINT console_output_code_page, UINT oem_code_page);

// Each CP437 code as a code page writes it: the CP437 bytes themselves for 437; UTF-8 for 65001;
// in any other, the code page's character for the glyph where it has one in a single byte
// (WideCharToMultiByte without best fit, which would put look-alikes in; a character of two
// bytes would take two columns), else the nearest ASCII. Control codes are never written as
// themselves: they are their nearest ASCII.
GlyphTable glyphs_for_code_page(UINT code_page);

// The table of the code page this process writes text in, worked out at the first call.
const GlyphTable& text_glyphs();

// CP437 text as that code page writes it.
std::string in_text_code_page(std::string_view text);
