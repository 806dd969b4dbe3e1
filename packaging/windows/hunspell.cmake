# Hunspell's library alone, static, for the Windows build (its command-line tools
# are not needed). Used as the CMakeLists.txt of Debian's hunspell source tree.
cmake_minimum_required(VERSION 3.21)
project(hunspell CXX)
set(CMAKE_CXX_STANDARD 11)
file(GLOB sources src/hunspell/*.cxx)
add_library(hunspell-1.7 STATIC ${sources})
target_compile_definitions(hunspell-1.7 PUBLIC HUNSPELL_STATIC PRIVATE BUILDING_LIBHUNSPELL)
install(TARGETS hunspell-1.7 ARCHIVE DESTINATION lib)
install(FILES src/hunspell/hunspell.hxx src/hunspell/hunspell.h src/hunspell/hunvisapi.h
              src/hunspell/w_char.hxx src/hunspell/atypes.hxx
        DESTINATION include/hunspell)
