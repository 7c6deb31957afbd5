# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads) and runs what it builds
# under Wine, so that CTest can run the Windows tests here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Packages are looked for within the target's root, and within the prefixes given, so that a
# project cross-built with this file finds the library installed for Windows with
# -DCMAKE_PREFIX_PATH=<prefix>, as on Linux.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One executable that runs with nothing beside it: no libstdc++, libgcc or winpthread DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Wine's 64-bit loader: Debian keeps it off the PATH, under /usr/lib/wine.
find_program(COMBOBENCH_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT COMBOBENCH_WINE)
  message(FATAL_ERROR "Wine is needed to run the Windows tests: install Debian's wine64 "
                      "(scripts/test-windows.sh does) or set COMBOBENCH_WINE")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${COMBOBENCH_WINE})
