// What the services share inside the platform layer.
#pragma once

#include "backend.h"

const Backends& installed_backends();

// Ends every search under way (new backends were installed).
void forget_searches();

// Asks the display to show the screen now.
void show_screen(ShowReason reason);
