// Names compared without regard to case, in every script Unicode gives letters a case in.
#pragma once

#include <string_view>

// A character's simple case folding (Unicode's, of the version case_fold_table.h names): the
// one character that it and every other case form of it fold to, the character itself where it
// has none. The same on every host, whatever its C library.
char32_t fold_case(char32_t c);

// Whether two host names (UTF-8) are equal without regard to case: character by character, each
// taken in its folded form. A byte that is not part of a valid UTF-8 character matches only the
// same byte.
bool equal_ignoring_case(std::string_view a, std::string_view b);
