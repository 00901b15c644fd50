// Checks what reaches a terminal.
#pragma once

#include <string>

// The first problem found in bytes written to a terminal after the program's own control
// sequences (CSI) are taken out: any other control character, C1 control, DEL or invalid UTF-8.
// Line feeds and carriage returns are allowed. Empty when there is none.
std::string find_control_bytes(const std::string& bytes);
