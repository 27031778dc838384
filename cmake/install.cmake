include(CMakePackageConfigHelpers)

install(TARGETS vozarezaz EXPORT vozarezazTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(VOZAREZAZ_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vozarezaz)
install(EXPORT vozarezazTargets NAMESPACE vozarezaz:: DESTINATION ${VOZAREZAZ_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vozarezazConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vozarezazConfig.cmake INSTALL_DESTINATION ${VOZAREZAZ_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vozarezazConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vozarezazConfig.cmake
              ${PROJECT_BINARY_DIR}/vozarezazConfigVersion.cmake
        DESTINATION ${VOZAREZAZ_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/vozarezaz.pc.in ${PROJECT_BINARY_DIR}/vozarezaz.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vozarezaz.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
