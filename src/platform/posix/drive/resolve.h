// Paths on drive C: resolved to host directories by host or short names, and the working
// directory named by short names. No host path is ever built from the program's text, so no
// depth is too deep.
#pragma once

#include <string>
#include <string_view>

#include "dir_names.h"
#include "fd.h"
#include "host_error.h"

// Opens a directory for reading where allowed, else only as a place to look names up from.
int open_dir(int at, const char* name);

// Whether an open directory can be read (it was not opened only as a place to look names up).
bool readable(int dir);

// Whether an open directory is the host's root.
bool is_root(int dir);

// Opens the directory a path names (host text, "\\" or "/" between components): from the root
// when it starts with a separator, from the working directory otherwise. A component names, in
// this order of preference: the entry whose host name it is (found without reading the
// directory), the entry whose short name it is, the first entry in byte order whose host name
// it is without regard to case. In a directory that can be passed but not read, only the first
// can be found, or the name in lower or upper case. "." and ".." step as on the host, ".." at
// the root staying there. The error says what stopped the walk: a component that names
// nothing, or a file, a loop of links, no permission to pass or to read a directory whose
// names had to be looked at, an I/O error.
HostResult<Fd> resolve_directory(std::string_view path, NameCache& cache);

// The working directory as the drive names it: its components' short names from the root,
// joined by "\", empty at the root. Named by the path the process is in (so a bind mount of it
// elsewhere in a parent never stands in for it), or, where that path cannot be had, by walking
// up and finding each directory in its parent. A parent that cannot be read gives the name its
// entry would have alone there. An error when the directory was removed, or when walking up
// meets a directory that cannot be read.
HostResult<std::string> working_directory_name(NameCache& cache);
