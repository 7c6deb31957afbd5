include(GNUInstallDirs)

# On Windows the program stands alone at the top of its folder, as people unzip it.
if(WIN32)
  set(program_dir .)
else()
  set(program_dir ${CMAKE_INSTALL_BINDIR})
endif()
if(COMBOBENCH_BUILD_APP)
  install(TARGETS combobench RUNTIME DESTINATION ${program_dir})
  if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/app/combobench.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
endif()
if(COMBOBENCH_BUILD_BENCH)
  install(TARGETS combobench-bench RUNTIME DESTINATION ${program_dir})
endif()

set(CPACK_PACKAGE_NAME combobench)
set(CPACK_PACKAGE_VENDOR "combobench")
set(CPACK_PACKAGE_CONTACT "combobench developers <combobench@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Times three ways of enumerating every combination of six numbers from 1 to 33")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
if(WIN32)
  # combobench.exe is one static executable: the archive holds it alone, at its top.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_SYSTEM_NAME windows-x64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The shared libraries it links (Qt 6 Widgets, Google Benchmark), found by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A font with the full-width comma of the result messages.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-droid-fallback)
endif()
include(CPack)
