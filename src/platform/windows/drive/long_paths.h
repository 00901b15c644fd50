// Windows paths, in the forms the system's calls take them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The path in the form that reaches it whatever its length: "\\?\" and the absolute path.
std::wstring extended_path(const std::wstring& absolute);

// The path the free-space calls are given for a directory: its extended form with a backslash
// at the end, as they take directories, so that a directory of any depth is measured.
std::wstring space_query_path(const std::wstring& directory);

// The drive of an absolute path (1 is A); 0 for a path on no drive letter, such as a network
// path (\\server\share\dir).
uint16_t drive_of(std::wstring_view path);

// "X:" for a drive (1 is A).
std::wstring drive_text(uint16_t drive);

// Whether an absolute path is a drive's root ("C:\").
bool is_root(std::wstring_view path);

// A directory's path and a name in it.
std::wstring join(const std::wstring& dir, std::wstring_view name);

// The directory a path is in ("C:\a" for "C:\a\b"); a root's is itself.
std::wstring parent_of(const std::wstring& path);
