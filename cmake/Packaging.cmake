# The Debian package: `cpack -G DEB` in the build folder makes plus-item_<version>_<arch>.deb from
# the install rules, installed under /usr. Its dependencies are computed from the binaries
# (dpkg-shlibdeps), plus what the plug-in loads at run time without linking it: the Firebird
# client (dlopen'ed by the driver), Qt's xcb platform plug-in and the window's font.
set(CPACK_PACKAGE_NAME plus-item)
set(CPACK_PACKAGE_VENDOR "Plus_item developers")
set(PLUSITEM_PACKAGE_MAINTAINER "Plus_item developers <plus-item@example.org>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")
set(CPACK_PACKAGE_CONTACT "${PLUSITEM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plus/minus item maintenance dialog for point-of-sale hosts")
set(CPACK_PACKAGE_DESCRIPTION
    "A plug-in library for point-of-sale and accounting hosts. It shows one
modal dialog in which the user maintains the host's table of plus/minus
items (surcharges and deductions) in a Firebird database, and hands the
host the ID of the chosen item. Hosts written in any language load it
with dlopen and call three C functions.

The package holds the plug-in with its Firebird driver, the C header, a
CMake package and a pkg-config file for building hosts, a small demo
host, the database schema with demo data, example configuration files
and a guide for host developers.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")

set(CPACK_DEBIAN_PACKAGE_NAME plus-item)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2, qt6-qpa-plugins, fonts-noto-cjk")
# Embedded databases (a plain path in Database=) need the engine; isql-fb creates the schema.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-server-core, firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
