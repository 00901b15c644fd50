// The listing order: hidden and system files, then directories, then other entries; within a
// kind by extension, within an extension by name, and otherwise as the scan found them.
#pragma once

#include <cstdint>
#include <vector>

// The listing shows entry_table[order_table[i]] for i from 0.
extern std::vector<uint32_t> order_table;

// Puts order_table (the identity order on entry) into listing order, moving indices only.
// Writes the program's title and "Sorting..." at the cursor first, when there is an entry.
void sort_listing();

// Puts order_table into listing order as sort_listing does, writing nothing.
void sort_order_table();
