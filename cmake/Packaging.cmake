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
if(COMBOBENCH_BUILD_BENCH AND NOT WIN32)
  # What a user runs after the suite, as combobench-compare and combobench-chart. Each finds its
  # helpers in share/combobench beside bin, laid out as in the source tree.
  set(tools_dir ${CMAKE_INSTALL_DATADIR}/combobench)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/compare.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME combobench-compare)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/chart.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME combobench-chart)
  install(FILES ${PROJECT_SOURCE_DIR}/bench/compare_runs.py
                ${PROJECT_SOURCE_DIR}/bench/plot_summary.py
                ${PROJECT_SOURCE_DIR}/bench/result_file.py
          DESTINATION ${tools_dir}/bench)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/install-deps.sh DESTINATION ${tools_dir}/scripts)
  install(FILES ${PROJECT_SOURCE_DIR}/scripts/packages.sh DESTINATION ${tools_dir}/scripts)
  # Their Debian packages, from the lists the scripts install from, so that the two agree.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/scripts/packages.sh)
  file(READ ${PROJECT_SOURCE_DIR}/scripts/packages.sh package_lists)
  foreach(list compare_packages chart_packages)
    if(NOT package_lists MATCHES "\n${list}=\\(([^)]*)\\)")
      message(FATAL_ERROR "scripts/packages.sh has no ${list}")
    endif()
    string(REGEX REPLACE "[ \n]+" ";" names "${CMAKE_MATCH_1}")
    list(APPEND tool_packages ${names})
  endforeach()
  list(REMOVE_DUPLICATES tool_packages)
  list(JOIN tool_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The README's pictures, where its links look for them.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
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
  # The shared libraries it links (Qt 6 Widgets, Google Benchmark), found by dpkg-shlibdeps and
  # added to the tools' packages above.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A font with the full-width comma of the result messages.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-droid-fallback)
endif()
include(CPack)
