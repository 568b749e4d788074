# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, in its POSIX thread variant:
# the win32 variant has no std::thread. Linked statically, so that no MinGW DLL ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)
# The libraries built for Windows (BRACKENFOLD_WINDOWS_PREFIXES, from
# scripts/build-windows.sh) are searched beside MinGW's own.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix} ${BRACKENFOLD_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Test programs (and their discovery) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
