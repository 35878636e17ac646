# `cmake --install build --prefix P` installs as a Linux program is installed:
#   P/lib/velloran/   the program folder: the programs, the libraries and the shipped files of
#                     the program's own list (help, pictures, tables, segment set, silences,
#                     their 16-bit originals, tics)
#   P/bin/velloran    a relative link to the program in it
#   P/share/          the manual page and bash completion, and the desktop entry, icons and
#                     AppStream metainfo through which desktops list the window
# Every rule belongs to one of two components, which are also the two Debian packages:
# "velloran" (the command line, needing no window library) and "desktop" (the window).
# The install test checks the program folder against the list and the prefix as a whole.
set(VELLORAN_PROGRAM_DIR lib/velloran)
# Folders are made readable for everyone whatever the installer's umask: under umask 077 a
# package or an install would otherwise hold folders that only root can enter.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS velloran segjoin grellon
        RUNTIME DESTINATION ${VELLORAN_PROGRAM_DIR} COMPONENT velloran
        LIBRARY DESTINATION ${VELLORAN_PROGRAM_DIR} COMPONENT velloran)
install(TARGETS velloran_window LIBRARY DESTINATION ${VELLORAN_PROGRAM_DIR} COMPONENT desktop)
velloran_program_files(shipped_files help picture table segment silence original tic)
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

# Debian packages: scripts/package-deb runs cpack with this configuration.
set(CPACK_GENERATOR DEB)
# The folders cpack makes for the package, whatever the umask of whoever builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_NAME velloran)
set(CPACK_PACKAGE_VENDOR "Velloran")
set(CPACK_PACKAGE_CONTACT "Velloran developers <velloran@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL velloran desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build keeps its debugging information; the packages do not.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# dpkg-shlibdeps finds the libraries the programs link; libgrellon is found beside segjoin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VELLORAN_BIN_DIR})

set(CPACK_DEBIAN_VELLORAN_PACKAGE_NAME velloran)
# Loaded with dlopen, so invisible to dpkg-shlibdeps: libsndfile reads and writes the
# encodings the WAV layer does not handle itself.
set(CPACK_DEBIAN_VELLORAN_PACKAGE_DEPENDS "libsndfile1")
set(CPACK_DEBIAN_VELLORAN_PACKAGE_SUGGESTS "velloran-desktop, xdg-utils")
# The first line is the package's synopsis, the rest its description.
string(CONCAT CPACK_COMPONENT_VELLORAN_DESCRIPTION
       "TTY/TDD prompt builder (command line)\n"
       "Turns typed text into WAV files that play the text as TTY/TDD tones (Baudot at 45.45\n"
       "or 50 baud) for voicemail prompts: one prompt from typed text, a batch from a CSV file,\n"
       "or a voicemail system's installed prompts in place. This package holds the command\n"
       "line, which needs no window library.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME velloran-desktop)
# The window module is loaded by the program of the velloran package, of the same build.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "velloran (= ${PROJECT_VERSION})")
string(CONCAT CPACK_COMPONENT_DESKTOP_DESCRIPTION
       "TTY/TDD prompt builder (window)\n"
       "The window of the TTY/TDD prompt builder, with its desktop entry and icons. Run\n"
       "velloran without arguments, or start it from the desktop's menu.")

include(CPack)
