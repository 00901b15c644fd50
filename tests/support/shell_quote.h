// Text for a POSIX shell command line.
#pragma once

#include <string>

// s as one word of a shell command line, whatever bytes it holds.
std::string quote(const std::string& s);
