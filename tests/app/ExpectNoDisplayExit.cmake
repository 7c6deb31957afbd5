cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with no display configured; it must explain itself and exit with status 217.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          ${PROGRAM}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  TIMEOUT 30)
if(NOT status EQUAL 217 OR NOT errors MATCHES "needs a graphical display")
  message(FATAL_ERROR "expected exit status 217 and an explanation, got ${status}: ${errors}")
endif()
