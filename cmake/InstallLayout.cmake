# Install places that differ from GNUInstallDirs' defaults: the documentation folder is named
# for the package, as Debian's policy wants it (/usr/share/doc/stampwise).
set(CMAKE_INSTALL_DOCDIR "share/doc/stampwise" CACHE PATH "Documentation (share/doc/stampwise)")
include(GNUInstallDirs)
