// The backends the services reach, installed for one run, and what the installation asks of
// each service: the services read the backends here and call nothing of the installation's.
#pragma once

#include "backends.h"

// The backends installed last.
const Backends& installed_backends();
// Makes a set of backends the installed one.
void set_installed_backends(const Backends& backends);

// Ends every search under way (new backends were installed).
void forget_searches();

// Asks the display to show the screen now.
void show_screen(ShowReason reason);

// Makes the screen blank at a size (each from 1 to 255), with the cursor at 0,0.
void start_screen(uint16_t rows, uint16_t cols);
