cmake_minimum_required(VERSION 3.25)
# Installs BUILD_DIR into a scratch prefix and builds its package with cpack: the programs (and
# on Linux the desktop entry, the README and the tools) must be in both, the .deb on Linux, the .zip
# of combobench.exe and combobench-bench.exe on Windows. The TOOLS run from the install tree and
# from the unpacked .deb, and the .deb depends on the Debian packages the scripts would install
# for them.
set(scratch "${BUILD_DIR}/package-check")
file(REMOVE_RECURSE "${scratch}")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${scratch}/prefix
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}\n${errors}")
endif()
foreach(file IN LISTS EXPECTED)
  if(NOT EXISTS "${scratch}/prefix/${file}")
    message(FATAL_ERROR "the install tree lacks ${file}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${scratch}/packages
                WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(GLOB packages "${scratch}/packages/*.deb" "${scratch}/packages/*.zip")
if(NOT status EQUAL 0 OR NOT packages)
  message(FATAL_ERROR "cpack failed (${status}):\n${output}\n${errors}")
endif()
if(packages MATCHES "\\.deb$")
  execute_process(COMMAND dpkg-deb -c ${packages} OUTPUT_VARIABLE listing)
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${packages} OUTPUT_VARIABLE listing)
endif()
foreach(file IN LISTS EXPECTED)
  if(NOT listing MATCHES "(^|\n|/)(usr/)?${file}\n")
    message(FATAL_ERROR "${packages} lacks ${file}:\n${listing}")
  endif()
endforeach()
message(STATUS "installed and packaged: ${packages}")

# Runs each tool's --help from the tree under PREFIX, then the comparison and the chart on saved
# result files, from a folder outside the sources so that nothing is found there.
function(run_tools prefix)
  foreach(tool IN LISTS TOOLS)
    get_filename_component(name ${tool} NAME)
    execute_process(COMMAND ${prefix}/${tool} --help WORKING_DIRECTORY ${scratch}
                    RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE errors)
    if(NOT status EQUAL 0 OR NOT help MATCHES "^usage: ${name} ")
      message(FATAL_ERROR "${prefix}/${tool} --help (${status}):\n${help}\n${errors}")
    endif()
  endforeach()
  set(fixtures ${SOURCE_DIR}/tests/bench/fixtures)
  execute_process(COMMAND ${prefix}/bin/combobench-compare ${fixtures}/old.json ${fixtures}/new.json
                  WORKING_DIRECTORY ${scratch}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT output MATCHES "\\| `masks/EnumAllValues` +\\|[^\n]*within noise")
    message(FATAL_ERROR "the installed combobench-compare (${status}):\n${output}\n${errors}")
  endif()
  execute_process(COMMAND ${prefix}/bin/combobench-chart --from ${fixtures}/new.json
                          --out ${scratch}/chart.png
                  WORKING_DIRECTORY ${scratch}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT EXISTS ${scratch}/chart.png)
    message(FATAL_ERROR "the installed combobench-chart (${status}):\n${output}\n${errors}")
  endif()
  file(REMOVE ${scratch}/chart.png)
endfunction()

if(TOOLS)
  run_tools(${scratch}/prefix)
  execute_process(COMMAND dpkg-deb -x ${packages} ${scratch}/unpacked RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x ${packages}: ${status}")
  endif()
  run_tools(${scratch}/unpacked/usr)
  # Without --from, the chart runs the suite installed beside it, briefly.
  execute_process(COMMAND ${scratch}/unpacked/usr/bin/combobench-chart --out ${scratch}/run.png
                          --benchmark_filter=^tuples/EnumAllTuples --benchmark_min_time=0.001
                          --benchmark_repetitions=2
                  WORKING_DIRECTORY ${scratch}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
  if(NOT status EQUAL 0 OR NOT EXISTS ${scratch}/run.png OR NOT EXISTS ${scratch}/run.json)
    message(FATAL_ERROR "combobench-chart running the installed suite (${status}):\n${output}\n${errors}")
  endif()
  # Every package the scripts would install for the tools is one the .deb depends on.
  execute_process(COMMAND dpkg-deb -f ${packages} Depends OUTPUT_VARIABLE depends)
  execute_process(
    COMMAND bash -c "source scripts/packages.sh && echo \"\${compare_packages[*]} \${chart_packages[*]}\""
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE needed)
  string(REGEX MATCHALL "[^ \n]+" needed "${needed}")
  string(REGEX MATCHALL "[^ ,\n]+" depended "${depends}")
  if(NOT needed)
    message(FATAL_ERROR "scripts/packages.sh names no package for the tools")
  endif()
  foreach(package IN LISTS needed)
    if(NOT package IN_LIST depended)
      message(FATAL_ERROR "${packages} does not depend on ${package}: Depends: ${depends}")
    endif()
  endforeach()
endif()
