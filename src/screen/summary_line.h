// The summary line: bytes used and the number of entries, and the drive's free and total bytes.
#pragma once

#include <cstdint>
#include <string>

// Writes the summary on the cursor's row and leaves the cursor at the start of the next row.
// The drive is the one spec's first letter names.
void draw_summary(const std::string& spec, uint64_t bytes_used);
