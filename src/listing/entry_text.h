// The fixed-width texts of the listing: grouped numbers, file dates and file times. Each
// function returns a text it owns, valid until the same function is called again on the same
// thread (the scan formats entries on several).
#pragma once

#include <cstdint>
#include <string_view>

#include "services.h"

// A number with thousands separators: 10 characters, right-aligned, below 100,000,000; the
// millions group takes at least 3 columns and as many digits as it needs above that
// (4294967295 gives "4294,967,295").
std::string_view format_grouped(uint64_t n);

// A packed date as month-day-year: " 3-07-89".
std::string_view format_file_date(FDATE date);

// A packed time on the 12-hour clock: " 1:07p", "12:00a".
std::string_view format_file_time(FTIME time);

// A date and time as the listing and the header show them: " 3-07-89", " 1:07p".
std::string_view format_date(unsigned month, unsigned day, unsigned year);
std::string_view format_time(unsigned hours, unsigned minutes);

// A number grouped as format_grouped gives it when that takes at most width characters;
// otherwise the number in the first of KiB, MiB, GiB and TiB (integer division by 1024 at each
// step) whose grouped text with the letter K, M, G or T fits, or in TiB when none does.
std::string_view format_figure(uint64_t n, size_t width);

// A file's size as the list shows it, in at most 10 characters, right-aligned, so that a blank
// always stands between it and the date: grouped as format_grouped gives it below 100,000,000;
// above that in the first of KiB, MiB and GiB that is below a million, which also leaves a blank
// before it ("  716,800K", "    4,768M"); past that in TiB (integer division by 1024 at each
// step).
std::string_view format_size(uint64_t n);
