// How tests write down the colours of a screen, whether read from the fake platform or from a
// real terminal.
#pragma once

#include <cstdint>
#include <string>

// One letter for each text attribute the program uses, '?' for any other: the legend of the
// attribute rows of golden screens.
char attribute_letter(uint8_t attr);

// The ANSI palette index (0-15) that shows a text colour (0-15). The two orders differ only by
// red and blue trading places, so the same function maps a palette index back to its colour.
int ansi_index(int cga);

// A row as a terminal multiplexer's capture with escapes (tmux capture-pane -e) gives it, one
// legend letter a cell ('?' for the terminal's default colours or colours the program never
// uses); fg and bg carry the colours in force from one row to the next (-1: the default).
std::string attribute_row(const std::string& styled, int& fg, int& bg);
