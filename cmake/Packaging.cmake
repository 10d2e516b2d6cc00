# `cpack -G DEB` in the build folder makes a .deb that installs into /usr.
set(STAMPWISE_PACKAGE_MAINTAINER "The Stampwise developers <packages@${STAMPWISE_WEB_HOST}>"
    CACHE STRING "Maintainer field of the .deb")

# The package's own documentation: the licence in Debian's form and the changelog, compressed.
include(GNUInstallDirs)
configure_file(data/debian/copyright.in copyright @ONLY)
configure_file(data/debian/changelog.in changelog @ONLY)
find_program(STAMPWISE_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${STAMPWISE_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(stampwise_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stampwise)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${STAMPWISE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "change attributes, name case, time stamps and photo dates of files")
# Staged through DESTDIR, so that the files written at install time (the menus) name the final
# prefix, /usr, and not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${STAMPWISE_WEB_HOST}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see, as the programs load it at run time: the Wayland platform
# plugin, the SVG plugins of the window icon and Qt's translations of its own dialog texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, libqt6svg6, qt6-translations-l10n")
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Stampwise changes the properties of files and folders picked in a file manager,
all in one window: the read-only, hidden, archive and system attributes, the
letter case of names and extensions, the created, modified and accessed time
stamps, and the date a JPEG photo was taken, inside its EXIF block and its XMP
packet. Filters keep items out of a run, a simulation writes nothing, and every
run ends with a summary and an old-and-new report.
.
The package holds the desktop program, its console front end stampwise-run and
the launcher stampwise-shell that the Nautilus, Dolphin, Thunar and Nemo menu
entries call.")
include(CPack)
