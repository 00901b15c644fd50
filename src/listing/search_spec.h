// The search specification: drive, directory and final component (an 8+3 pattern or a name),
// from the command-line argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest argument, directory part and search specification, in characters.
inline constexpr size_t MAX_PATH_TEXT = 259;

struct PathParts {
  std::string drive;      // "X:" or empty
  std::string directory;  // up to and including the last separator, or empty
  std::string name;       // the final component before its last dot
  std::string extension;  // from that dot on, the dot included
};

// Splits a path into drive, directory, name and extension. The name is the final component's
// text before its last dot and the extension from that dot on; a final component without a dot
// is all name. A dot inside the directory part never starts an extension. Nothing is cut: host
// names are longer than 8.3, and the drive's search decides what a long final component means.
PathParts split_path(std::string_view path);

// Joins the parts of a path: the drive's letter and ":", the directory with a backslash after it
// unless it ends in one, the name, the extension with a dot before it unless it has one.
std::string join_path(std::string_view drive, std::string_view directory, std::string_view name,
                      std::string_view extension);

// Why the last resolve_search_spec could not name the current directory (DosQCurDir's
// result), NO_ERROR when it could or did not need to.
extern uint16_t current_directory_error;

enum class SpecStatus {
  ok,
  too_long,              // the specification would pass MAX_PATH_TEXT characters
  no_current_directory,  // it needs the current directory, which cannot be named
};

// Turns the argument (at most MAX_PATH_TEXT characters; upper-cased here in place, its "/"
// written as "\") into a full search specification of drive, directory and final component,
// with the current drive and directory filling what the argument leaves out. A final component
// without a dot is a directory, whatever its length. Returns
// a text owned by this function, valid until its next call; status, when given, says whether it
// is usable.
const char* resolve_search_spec(std::string& argument, SpecStatus* status = nullptr);

// Whether an argument starts with a drive: a first character followed by ":". The same for an
// argument in host text and its CP437 form, character for character.
bool names_drive(std::string_view argument);

// The specification the drive searches for an argument in host text, given the specification
// resolve_search_spec made of its CP437 form: the same drive, by the letter spec gives it (one
// byte, as every drive letter is), and the argument's own
// directory and final component, as typed (case and bytes kept, so that a host name is found
// as it is written), completed as resolve_search_spec completes them. Where the argument leaves
// out the directory, it stays out: the drive searches its current directory itself rather than
// resolve the names it gave that directory.
std::string drive_search_spec(std::string_view argument, std::string_view spec);
