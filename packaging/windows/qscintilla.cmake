# QScintilla as its qmake project builds it (src/qscintilla.pro), as a DLL for the
# cross-built Qt. Used as the CMakeLists.txt of Debian's qscintilla2 source tree.
cmake_minimum_required(VERSION 3.21)
project(qscintilla2_qt6 CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)

file(GLOB sources src/*.cpp scintilla/src/*.cpp scintilla/lexlib/*.cpp scintilla/lexers/*.cpp)
list(FILTER sources EXCLUDE REGEX "MacPasteboardMime")
file(GLOB headers src/Qsci/*.h)
add_library(qscintilla2_qt6 SHARED ${sources} ${headers})
target_include_directories(qscintilla2_qt6 PRIVATE src scintilla/include scintilla/lexlib scintilla/src
                           PUBLIC $<INSTALL_INTERFACE:include>)
target_compile_definitions(qscintilla2_qt6 PRIVATE QSCINTILLA_MAKE_DLL SCINTILLA_QT SCI_LEXER
                           INCLUDE_DEPRECATED_FEATURES)
target_link_libraries(qscintilla2_qt6 PUBLIC Qt6::Widgets Qt6::PrintSupport)
install(TARGETS qscintilla2_qt6 RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
install(DIRECTORY src/Qsci DESTINATION include)
