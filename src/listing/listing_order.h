// The listing order: hidden and system files, then directories, then other entries; within a
// kind by extension, within an extension by name, and otherwise as the scan found them.
#pragma once

#include <cstdint>
#include <vector>

// The listing shows entry_table[order_table[i]] for i from 0.
extern std::vector<uint32_t> order_table;

// Puts order_table (the identity order on entry) into listing order, moving indices only.
// Writes the program's title and "Sorting..." at the cursor first, when there is an entry
// ("Sorting..." over the count where show_reading wrote the title already).
void sort_listing();

// Shows how many entries the scan has read so far, for a read that takes long: the first time,
// the program's title at the cursor and "Reading... 12,345" on the line below it, where
// "Sorting..." comes after; later, the count again on that line.
void show_reading(uint64_t entries);

// Puts order_table into listing order as sort_listing does, writing nothing.
void sort_order_table();
