# `cmake --install build --prefix P` installs as a Linux program is installed:
#   P/lib/velloran/   the program folder: the programs, the libraries and the shipped files of
#                     the program's own list (help, pictures, tables, segment set, silences, tics)
#   P/bin/velloran    a relative link to the program in it
#   P/share/          the manual page and bash completion, and the desktop entry, icons and
#                     AppStream metainfo through which desktops list the window
# Every rule belongs to one of two components: "velloran" (the command line, needing no
# window library) and "desktop" (the window).
# The install test checks the program folder against the list and the prefix as a whole.
set(VELLORAN_PROGRAM_DIR lib/velloran)

install(TARGETS velloran segjoin grellon
        RUNTIME DESTINATION ${VELLORAN_PROGRAM_DIR} COMPONENT velloran
        LIBRARY DESTINATION ${VELLORAN_PROGRAM_DIR} COMPONENT velloran)
install(TARGETS velloran_window LIBRARY DESTINATION ${VELLORAN_PROGRAM_DIR} COMPONENT desktop)
velloran_program_files(shipped_files help picture table segment silence tic)
list(TRANSFORM shipped_files PREPEND ${VELLORAN_BIN_DIR}/)
install(FILES ${shipped_files} DESTINATION ${VELLORAN_PROGRAM_DIR} COMPONENT velloran)

# The link is made in the build tree and installed as a link; it resolves once installed.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
file(CREATE_LINK ../${VELLORAN_PROGRAM_DIR}/velloran ${CMAKE_BINARY_DIR}/install-links/velloran
     SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-links/velloran DESTINATION bin COMPONENT velloran)

install(FILES ${VELLORAN_SHARE_DIR}/man/man1/velloran.1 DESTINATION share/man/man1
        COMPONENT velloran)
install(FILES ${PROJECT_SOURCE_DIR}/data/linux/velloran.bash-completion
        DESTINATION share/bash-completion/completions RENAME velloran COMPONENT velloran)

install(FILES ${PROJECT_SOURCE_DIR}/data/linux/velloran.desktop DESTINATION share/applications
        COMPONENT desktop)
install(FILES ${VELLORAN_SHARE_DIR}/metainfo/${VELLORAN_APP_ID}.metainfo.xml
        DESTINATION share/metainfo COMPONENT desktop)
install(DIRECTORY ${VELLORAN_SHARE_DIR}/icons/ DESTINATION share/icons COMPONENT desktop)
