cmake_minimum_required(VERSION 3.25)
# Runs the real-thread tests of PROGRAM under `nice -n 10`: as given, and without CAP_SYS_NICE
# and with RLIMIT_NICE 0 (needs root to drop the capability; skipped otherwise). Where the raise
# is refused, standard error must say so exactly once.
set(notice "refuses time-critical priority")

function(run_niced label)
  execute_process(
    COMMAND ${ARGN} nice -n 10 ${CMAKE_COMMAND} -E env COMBOBENCH_TEST_START_NICE=10
            ${PROGRAM} --gtest_filter=NiceThread.*
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT status EQUAL 0 OR NOT output MATCHES "NormalIsTheNiceValueTheProgramStartedWith")
    message(FATAL_ERROR "${label}: ${status}\n${output}\n${errors}")
  endif()
  string(REGEX MATCHALL "${notice}" told "${errors}")
  list(LENGTH told count)
  set(told_count ${count} PARENT_SCOPE)
endfunction()

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
run_niced("as started")
if(NOT uid STREQUAL "0")
  if(told_count GREATER 1)
    message(FATAL_ERROR "the refusal was told ${told_count} times")
  endif()
  message(STATUS "not root: the unprivileged case ran as started")
  return()
endif()
if(NOT told_count EQUAL 0)
  message(FATAL_ERROR "root was told its raise was refused")
endif()

set(unprivileged setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice prlimit --nice=0:0 --)
execute_process(COMMAND ${unprivileged} true RESULT_VARIABLE can_drop)
if(NOT can_drop EQUAL 0)
  message(STATUS "SKIPPED: cannot drop CAP_SYS_NICE here; the unprivileged case is untested")
  return()
endif()
run_niced("without CAP_SYS_NICE" ${unprivileged})
if(NOT told_count EQUAL 1)
  message(FATAL_ERROR "without CAP_SYS_NICE the refusal was told ${told_count} times, not once")
endif()
