cmake_minimum_required(VERSION 3.25)
# MODE=list: every benchmark is registered (the AVX2 variants are checked where the processor
# runs them, by the unit tests). MODE=run: a tiny run passes verification, exits
# cleanly, prints the summary and writes JSON that names every benchmark and the suite's context.
set(expected masks/EnumAllValues tuples/EnumAllTuples words/EnumAllWords memset/8860544
             memset/6645408 masks/GosperMasks masks/PairTableMasks/portable
             tuples/PairTableTuples/portable masks/TwoThreadMasks tuples/TwoThreadTuples)

if(MODE STREQUAL "list")
  execute_process(COMMAND ${PROGRAM} --benchmark_list_tests=true
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing failed (${status}): ${errors}")
  endif()
  foreach(name IN LISTS expected)
    string(FIND "${output}" "${name}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name} is not registered; registered:\n${output}")
    endif()
  endforeach()
  return()
endif()

file(REMOVE "${OUT}")
execute_process(
  COMMAND ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=2
          --benchmark_out=${OUT} --benchmark_out_format=json
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
if(NOT status EQUAL 0 OR output MATCHES "ERROR")
  message(FATAL_ERROR "the run failed (${status}):\n${output}\n${errors}")
endif()
foreach(name IN LISTS expected)
  if(NOT output MATCHES "\n${name} +[0-9]")
    message(FATAL_ERROR "no summary line for ${name}:\n${output}")
  endif()
endforeach()

file(READ "${OUT}" json)
string(JSON priority GET "${json}" context combobench_thread_priority)
string(JSON build_type GET "${json}" context combobench_build_type)
string(JSON scaling GET "${json}" context cpu_scaling_enabled)
string(JSON count LENGTH "${json}" benchmarks)
math(EXPR last "${count} - 1")
set(seen "")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" benchmarks ${i} run_name)
  list(APPEND seen "${name}")
endforeach()
foreach(name IN LISTS expected)
  # Run names carry the timing mode, as in "masks/EnumAllValues/real_time".
  if(NOT "${name}/real_time" IN_LIST seen)
    message(FATAL_ERROR "${name} missing from the JSON output: ${seen}")
  endif()
endforeach()
message(STATUS "priority: ${priority}; build: ${build_type}; CPU scaling: ${scaling}")
