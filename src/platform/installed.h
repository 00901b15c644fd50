// What the services share inside the platform layer.
#pragma once

#include "backend.h"

const Backends& installed_backends();

// Asks the display to show the screen now.
void show_screen(ShowReason reason);
