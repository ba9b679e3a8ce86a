# What `cmake --install` puts where, for hosts that load the plug-in:
#   lib/<multiarch>/plus-item/   libPlus_item.so and its driver libdbxfirebird.so, side by side
#   lib/<multiarch>/cmake/Plus_item/, lib/<multiarch>/pkgconfig/plus-item.pc
#   include/Plus_item.h, bin/plusitem-host, share/plus-item/sql/, share/doc/plus-item/
# Installed binaries carry no run path: everything they need comes from the system's folders, and
# the plug-in finds its driver beside itself.
include(CMakePackageConfigHelpers)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS Plus_item plusitem_firebird LIBRARY DESTINATION ${PLUSITEM_PLUGINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/library/include/Plus_item.h DESTINATION ${PLUSITEM_INCLUDEDIR})
install(TARGETS plusitem-host RUNTIME DESTINATION ${PLUSITEM_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/sql/schema.sql ${CMAKE_SOURCE_DIR}/sql/live-updates.sql
              ${CMAKE_SOURCE_DIR}/sql/demo-data.sql
        DESTINATION share/plus-item/sql)
install(FILES ${CMAKE_SOURCE_DIR}/examples/dbxconnections.ini
              ${CMAKE_SOURCE_DIR}/examples/dbxdrivers.ini
        DESTINATION ${PLUSITEM_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/docs/INTEGRATING.md ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${PLUSITEM_DOCDIR})

# The package's changelog speaks of the version being built.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^plus-item \\(${PROJECT_VERSION}\\)")
  message(FATAL_ERROR "packaging/debian/changelog has no entry for ${PROJECT_VERSION} at its top")
endif()

# Compressed as Debian wants them, reproducibly (no name or time stamp in the gzip header).
set(PLUSITEM_GZ_DIR ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
  OUTPUT ${PLUSITEM_GZ_DIR}/changelog.gz ${PLUSITEM_GZ_DIR}/plusitem-host.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PLUSITEM_GZ_DIR}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${PLUSITEM_GZ_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/plusitem-host.1 > ${PLUSITEM_GZ_DIR}/plusitem-host.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${CMAKE_SOURCE_DIR}/packaging/plusitem-host.1
  VERBATIM)
add_custom_target(plusitem_compressed_docs ALL
                  DEPENDS ${PLUSITEM_GZ_DIR}/changelog.gz ${PLUSITEM_GZ_DIR}/plusitem-host.1.gz)
install(FILES ${PLUSITEM_GZ_DIR}/changelog.gz DESTINATION ${PLUSITEM_DOCDIR})
install(FILES ${PLUSITEM_GZ_DIR}/plusitem-host.1.gz DESTINATION share/man/man1)

# The CMake package: relocatable, its paths are worked out from where the file lies.
set(PLUSITEM_PLUGIN_FILE ${PLUSITEM_PLUGINDIR}/libPlus_item.so)
configure_package_config_file(
  ${CMAKE_SOURCE_DIR}/cmake/Plus_itemConfig.cmake.in ${CMAKE_BINARY_DIR}/packaging/Plus_itemConfig.cmake
  INSTALL_DESTINATION ${PLUSITEM_CMAKEDIR}
  PATH_VARS PLUSITEM_INCLUDEDIR PLUSITEM_PLUGIN_FILE)
# 0.x: a new minor version may change the contract.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/Plus_itemConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/Plus_itemConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/Plus_itemConfigVersion.cmake
        DESTINATION ${PLUSITEM_CMAKEDIR})

# The pkg-config file names absolute folders, so it is written at install time for the prefix
# actually used (`cmake --install --prefix`, or /usr inside the Debian package).
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(PLUSITEM_LIBDIR \"${PLUSITEM_LIBDIR}\")
  set(PLUSITEM_PLUGINDIR \"${PLUSITEM_PLUGINDIR}\")
  set(PLUSITEM_INCLUDEDIR \"${PLUSITEM_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/plus-item.pc.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/pc/plus-item.pc\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${PLUSITEM_LIBDIR}/pkgconfig\" TYPE FILE
       FILES \"${CMAKE_BINARY_DIR}/packaging/pc/plus-item.pc\")
")
