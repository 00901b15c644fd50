// The Windows API for the Windows host's files, and only for them. windows.h defines NO_ERROR
// and the ERROR_ codes that the services also name, with the same values, as macros; they are
// undefined here so that the services' typed constants are the ones in use.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef NO_ERROR
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_PATH_NOT_FOUND
#undef ERROR_ACCESS_DENIED
#undef ERROR_INVALID_HANDLE
#undef ERROR_NOT_ENOUGH_MEMORY
#undef ERROR_INVALID_DRIVE
#undef ERROR_NO_MORE_FILES
#undef ERROR_NOT_READY
#undef ERROR_READ_FAULT
#undef ERROR_GEN_FAILURE
#undef ERROR_INVALID_PARAMETER
#undef ERROR_BUFFER_OVERFLOW
#undef ERROR_FILENAME_EXCED_RANGE
#undef ERROR_DIRECTORY
#undef ERROR_CANT_RESOLVE_FILENAME

#include "services.h"
