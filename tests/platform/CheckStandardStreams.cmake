cmake_minimum_required(VERSION 3.25)
# Runs PROBE (under EMULATOR, if any) with its standard output and error on files and on a
# pseudo-terminal made by script(1), and checks what it says of each: a redirected stream is no
# terminal, and a stream on the terminal is one that takes the progress line's escapes.
set(answer ${WORK_DIR}/answer.txt)
set(run "")
foreach(word IN LISTS EMULATOR PROBE)
  string(APPEND run "'${word}' ")
endforeach()
string(APPEND run "'${answer}'")

function(expect label expected)
  file(READ ${answer} said)
  string(STRIP "${said}" said)
  if(NOT said STREQUAL expected)
    message(FATAL_ERROR "${label}: expected '${expected}', got '${said}'")
  endif()
  file(REMOVE ${answer})
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${EMULATOR} ${PROBE} ${answer}
                OUTPUT_FILE ${WORK_DIR}/out.txt ERROR_FILE ${WORK_DIR}/err.txt
                RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe failed with both streams on files: ${status}")
endif()
expect("both streams on files" "stdout=0 stderr=0 escapes=0")

find_program(SCRIPT script REQUIRED)
foreach(case "stdout on a file|>'${WORK_DIR}/out.txt'|stdout=0 stderr=1 escapes=1"
             "stderr on a file|2>'${WORK_DIR}/err.txt'|stdout=1 stderr=0 escapes=0")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 label)
  list(GET parts 1 redirection)
  list(GET parts 2 expected)
  execute_process(COMMAND ${SCRIPT} -qec "${run} ${redirection}" /dev/null
                  INPUT_FILE /dev/null OUTPUT_VARIABLE shown ERROR_VARIABLE shown
                  RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${label}, the rest on a terminal: the probe failed: ${status}\n${shown}")
  endif()
  expect("${label}, the rest on a terminal" "${expected}")
endforeach()
