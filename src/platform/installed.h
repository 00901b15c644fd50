// What the services share inside the platform layer.
#pragma once

#include "backends.h"

const Backends& installed_backends();

// Ends every search under way (new backends were installed).
void forget_searches();

// Asks the display to show the screen now.
void show_screen(ShowReason reason);

// Makes the screen blank at a size (each from 1 to 255), with the cursor at 0,0.
void start_screen(uint16_t rows, uint16_t cols);
