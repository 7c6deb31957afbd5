cmake_minimum_required(VERSION 3.25)
# Installs BUILD_DIR into a scratch prefix and builds its package with cpack: the programs (and
# on Linux the desktop entry) must be in both, the .deb on Linux, the .zip of combobench.exe on
# Windows.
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
