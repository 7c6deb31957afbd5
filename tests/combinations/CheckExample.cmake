cmake_minimum_required(VERSION 3.25)
# Installs the library of BUILD_DIR into a scratch prefix, builds the examples of SOURCE_DIR as
# a project of their own that finds it there, and runs each, checking what it prints.
# CXX_COMPILER, GENERATOR and FLAGS (the sanitizers) are the build's; in a cross build, TOOLCHAIN
# its toolchain file, EMULATOR what runs its programs here and SUFFIX their ending (".exe").
set(scratch "${BUILD_DIR}/example-check")
file(REMOVE_RECURSE "${scratch}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}\n${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

run("installing the library" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${scratch}/prefix
    --component Development)
set(toolchain "")
if(TOOLCHAIN)
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
# As a user would point to the install: its prefix alone.
run("configuring the examples" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${scratch}/build
    -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release ${toolchain} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${scratch}/prefix "-DCMAKE_CXX_FLAGS=${FLAGS}")
run("building the examples" ${CMAKE_COMMAND} --build ${scratch}/build)

set(expected
  "lottery_count|6 of 49: 13983816 tickets\n3 11 19 27 38 45 is ticket 4086050\n"
  "millionth_hand|hand 1,000,000 of 133784560: 1 2 8 21 32 35 41\n"
  "parallel_fill|2598960 hands on [0-9]+ threads, the last 0xf800000000000: as on one thread\n")
foreach(entry IN LISTS expected)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 program)
  list(GET parts 1 printed)
  run("running ${program}" ${EMULATOR} ${scratch}/build/${program}${SUFFIX})
  string(REPLACE "\r\n" "\n" output "${output}")  # Windows' line ends
  if(NOT output MATCHES "^${printed}$")
    message(FATAL_ERROR "${program} printed:\n${output}\nnot:\n${printed}")
  endif()
endforeach()
message(STATUS "the examples built against the installed library and printed what they should")
