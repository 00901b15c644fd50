# Cross-builds for 64-bit Windows with mingw-w64, linked statically, so corvane.exe imports only
# DLLs every Windows has: KERNEL32, msvcrt and ADVAPI32 (whose CryptGenRandom gives the stack
# protector, libssp, its canary). It needs no DLL beside it. The toolchain is the win32-threads
# one: the C++ library of the posix-threads one is built on winpthreads, which it links into
# every program (its static initialisation and exception handling take its locks), and with it
# imports for thread control (SuspendThread, Get/SetThreadContext, OpenProcess) that a directory
# lister never uses. The program's threads are the system's own (src/platform/shared/threads.h).
# Programs built here run under Wine (cmake/wine-run) for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The stack protector of the hardened build lives in libssp with mingw-w64; the driver links it
# when the flag is given at the link too. The subsystem version in the programs' headers is that
# of the lowest Windows they run on, Windows 7 (6.1), as the README for Windows users says.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -fstack-protector-strong -Wl,--major-subsystem-version,6,--minor-subsystem-version,1")

# Every program the build runs (the tests, their discovery) goes through Wine, with a prefix of
# its own under the build directory.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
