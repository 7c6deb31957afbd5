cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM where the window system cannot start: no display at all, or one that is set but
# unusable. Each time it must explain itself in one sentence on stderr and exit with status 217,
# as an unhandled start-up exception does, never abort.
set(no_display --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
set(cases
  "nothing set|needs a graphical display|"
  "DISPLAY naming no server|window system could not start|DISPLAY=:97"
  "DISPLAY that is not a display name|window system could not start|DISPLAY=no-such-display"
  "stale DISPLAY forwarded over SSH|window system could not start|DISPLAY=localhost:59.0"
  "dead WAYLAND_DISPLAY|window system could not start|WAYLAND_DISPLAY=combobench-dead"
  "dead WAYLAND_DISPLAY, Wayland asked|window system could not start|WAYLAND_DISPLAY=combobench-dead,QT_QPA_PLATFORM=wayland"
  "unknown QT_QPA_PLATFORM|window system could not start|QT_QPA_PLATFORM=bogus")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 label)
  list(GET parts 1 sentence)
  list(GET parts 2 settings)
  string(REPLACE "," ";" settings "${settings}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${no_display} ${settings} ${PROGRAM}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 30)
  string(REGEX MATCHALL "combobench: " sentences "${errors}")
  list(LENGTH sentences count)
  if(NOT status EQUAL 217 OR NOT count EQUAL 1 OR NOT errors MATCHES "${sentence}")
    message(FATAL_ERROR "${label}: expected status 217 and one sentence with '${sentence}', "
                        "got ${status}:\n${errors}")
  endif()
endforeach()
