/*
 * Holds the screen's bottom row, 24 until the program sets it.
 */
#include "screen_rows.h"

uint16_t last_row = 24;
