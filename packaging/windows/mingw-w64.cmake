# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX threads, which
# std::thread and Qt need). PELRAVOLT_WINDOWS_PREFIX names the folder the toolchain's
# libraries were installed into (Qt, QScintilla, Hunspell, PCRE2).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT PELRAVOLT_WINDOWS_PREFIX AND DEFINED ENV{PELRAVOLT_WINDOWS_PREFIX})
  set(PELRAVOLT_WINDOWS_PREFIX $ENV{PELRAVOLT_WINDOWS_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELRAVOLT_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${PELRAVOLT_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests run under Wine.
find_program(PELRAVOLT_WINE NAMES wine wine64)
if(PELRAVOLT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELRAVOLT_WINE})
endif()
