// The rows the presentation is laid out on.
#pragma once

#include <cstdint>

// The bottom row of the screen (its rows minus 1); set once when the program starts.
extern uint16_t last_row;

// The row of the header bar; the list starts on the row below it.
inline constexpr uint16_t header_row = 0;
