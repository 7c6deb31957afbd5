# Installing the library: the combinations target and the common one it links, their headers,
# and a package configuration, so that another project writes
#   find_package(combobench CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE combobench::combinations)
# All of it in the Development component (cmake --install <build> --component Development).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(combobench_combinations PROPERTIES EXPORT_NAME combinations)
set_target_properties(combobench_common PROPERTIES EXPORT_NAME common)

# The Windows package is combobench.exe alone; there the library installs only when asked for by
# its component.
if(WIN32)
  set(library_install_scope EXCLUDE_FROM_ALL)
endif()

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/combobench)
install(TARGETS combobench_combinations combobench_common
        EXPORT combobenchTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development ${library_install_scope}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
                         ${library_install_scope})
install(EXPORT combobenchTargets NAMESPACE combobench:: DESTINATION ${config_dir}
        COMPONENT Development ${library_install_scope})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/combobenchConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/combobenchConfig.cmake
                              INSTALL_DESTINATION ${config_dir})
# 0.x: a later minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/combobenchConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/combobenchConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/combobenchConfigVersion.cmake
        DESTINATION ${config_dir} COMPONENT Development ${library_install_scope})
