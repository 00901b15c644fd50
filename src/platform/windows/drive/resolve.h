// Paths on a Windows drive resolved to directories by long or short names, and directories
// named by the short names their listings give.
#pragma once

#include <string>
#include <string_view>

#include "backends.h"
#include "dir_read.h"

// The entry of directory dir that a path component (host text) names, by the search policy's
// entry_named. The system is asked for the component as typed first, so that a name that fits
// costs no read of dir; what the system finds for it otherwise (a name in another case, a short
// name of the volume's, which the listing may give another entry) is decided by the
// directory's names. A component is a name, never a pattern: one that holds a character the
// system takes as a wildcard (* ? < > ") names nothing.
Answer<RawEntry> step_into(const std::wstring& dir, std::string_view component);

// An absolute directory path's components by the short names the listings of their parents
// give them, joined by "\", empty at a root: each found in its parent's listing as a path
// component is, so that the name resolved again reaches this directory. A component whose
// parent cannot be read is named by the name it would have alone there.
Answer<std::string> short_path_of(const std::wstring& path);
