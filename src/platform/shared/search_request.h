// The one grammar of paths every layer uses: the command-line argument taken apart once, in host
// text, into the request a search is asked for (SearchRequest, services.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services.h"

// Takes an argument (host text) apart. A first character followed by ":" is a drive; the
// directory runs to the last separator; a final component without a dot is a directory;
// nothing after the directory selects every entry. With Windows forms, "\\?\" or "\\.\" before
// a drive path is dropped, a path that starts with two separators otherwise is a network path,
// and a component's trailing spaces and dots are dropped (not from "." and "..", nor from a
// pattern, whose trailing dot has a meaning of its own). Where the first character ends is
// told by the host's own text (cp437_from_host), so a character of several bytes before ":"
// is a drive as it is shown.
SearchRequest parse_search_request(std::string_view argument, PathForms forms);

// The drive a request names, 1 for A; 0 where it names none or its character is no drive letter.
uint16_t drive_named(const SearchRequest& request);

// Whether a directory path starts at the drive's root.
bool from_root(std::string_view directory);

// A directory path's components, between its separators ("\" or "/"), empty ones left out.
std::vector<std::string_view> components_of(std::string_view directory);
