// Names compared without regard to case, in every script Unicode gives letters a case in.
#pragma once

#include <string_view>

// The lower-case form of a character (the character itself where it has none).
char32_t lower_case(char32_t c);

// Whether two host names (UTF-8) are equal without regard to case: character by character, each
// taken in its lower-case form. A byte that is not part of a valid UTF-8 character matches only
// the same byte.
bool equal_ignoring_case(std::string_view a, std::string_view b);
