// Windows calls that fail, and what they mean to the program.
#pragma once

#include "services.h"
#include "win32.h"

// What a Windows error code from call means to the program: the service code of its kind (no
// entry, not a directory, a loop of links, no permission, a drive not ready, an I/O error,
// ...; ERROR_GEN_FAILURE for a code no service code names), the call that failed and the
// system's own words for it.
Failure failure_of(DWORD error, const char* call);

// Whether a Windows error code says that what a path names is not there (no such entry, no such
// directory on the way, a name no entry can have, a network path that leads nowhere).
bool names_nothing(DWORD error);

// The system's own words for a Windows error code, in CP437, without the full stop at the end.
std::string system_words(DWORD error);
