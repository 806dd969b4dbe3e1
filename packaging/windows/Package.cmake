# What the Windows program is shipped with, laid out as its folder: the program, the
# Qt and QScintilla DLLs, the Qt plug-ins it loads (the Windows platform and style),
# the MinGW runtime, Debian's Korean and US English Hunspell dictionaries in hunspell/
# (where the driver looks for them beside the program), and the licences of all of
# them. tools/windows installs this into a folder, zips it and makes the installer.
set(PELRAVOLT_ICON ${CMAKE_SOURCE_DIR}/app/share/PelRavolt.ico)
configure_file(${CMAKE_SOURCE_DIR}/app/PelRavolt.rc.in ${CMAKE_BINARY_DIR}/PelRavolt.rc @ONLY)
target_sources(PelRavolt PRIVATE ${CMAKE_BINARY_DIR}/PelRavolt.rc)

set(prefix ${PELRAVOLT_WINDOWS_PREFIX})
install(TARGETS PelRavolt RUNTIME DESTINATION .)
install(FILES
  ${prefix}/bin/Qt6Core.dll ${prefix}/bin/Qt6Gui.dll ${prefix}/bin/Qt6Widgets.dll
  ${prefix}/bin/Qt6PrintSupport.dll ${prefix}/bin/libqscintilla2_qt6.dll
  DESTINATION .)
install(FILES ${prefix}/plugins/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${prefix}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)

# The MinGW runtime the compiler links against.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    set(path /usr/x86_64-w64-mingw32/lib/${dll})
  endif()
  install(FILES ${path} DESTINATION .)
endforeach()

install(FILES /usr/share/hunspell/ko.aff /usr/share/hunspell/ko.dic
              /usr/share/hunspell/en_US.aff /usr/share/hunspell/en_US.dic
        DESTINATION hunspell)

# Debian's copyright files of what is shipped, each under its package's name.
foreach(package libqt6core6 libqscintilla2-qt6-15 libhunspell-1.7-0 libpcre2-16-0
                hunspell-ko hunspell-en-us gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev)
  install(FILES /usr/share/doc/${package}/copyright DESTINATION licenses RENAME ${package}.txt)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
