cmake_minimum_required(VERSION 3.25)
# MODE=list: every benchmark is registered (the AVX2 variants are checked where the processor
# runs them, by the unit tests). MODE=run: a tiny run passes verification, exits
# cleanly, prints the summary and writes JSON that names every benchmark and the suite's context.
# MODE=bad-flags: each bad flag ends the program with status 1 and one sentence, measuring nothing.
set(expected masks/EnumAllValues tuples/EnumAllTuples words/EnumAllWords memset/8860544
             memset/6645408 masks/GosperMasks masks/PairTableMasks/portable
             tuples/PairTableTuples/portable masks/TwoThreadMasks/portable
             tuples/TwoThreadTuples/portable)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

if(MODE STREQUAL "bad-flags")
  set(cases
    "--benchmark_filter=^nothing-matches$|nothing was measured"
    "--benchmark_filter=mask(s|is not a valid regular expression"
    "--benchmark_repetitions=0|must be a whole number"
    "--benchmark_repetitions=-1|must be a whole number"
    "--benchmark_format=bogus|is not a format"
    "--benchmark_out_format=xml|is not a format"
    "--benchmark_out=${OUT}/missing/r.json|No such file or directory")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 flag)
    list(GET parts 1 sentence)
    execute_process(COMMAND ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=1
                            --benchmark_filter=memset ${flag}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
    string(REGEX MATCHALL "combobench-bench: [^\n]*\n" sentences "${errors}")
    list(LENGTH sentences count)
    if(NOT status STREQUAL "1" OR NOT count EQUAL 1 OR NOT errors MATCHES "${sentence}")
      message(FATAL_ERROR "${flag}: expected status 1 and one sentence with '${sentence}', got "
                          "${status}:\n${errors}")
    endif()
    if(output MATCHES "memset/")
      message(FATAL_ERROR "${flag}: something was measured:\n${output}")
    endif()
  endforeach()
  return()
endif()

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

execute_process(
  COMMAND ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=2
          --benchmark_out=${OUT}/short-run.json --benchmark_out_format=json
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
if(NOT status EQUAL 0 OR output MATCHES "ERROR")
  message(FATAL_ERROR "the run failed (${status}):\n${output}\n${errors}")
endif()
foreach(name IN LISTS expected)
  if(NOT output MATCHES "\n${name} +[0-9]")
    message(FATAL_ERROR "no summary line for ${name}:\n${output}")
  endif()
endforeach()

file(GLOB written RELATIVE "${OUT}" "${OUT}/*")
if(NOT written STREQUAL "short-run.json")
  message(FATAL_ERROR "expected short-run.json alone, found: ${written}")
endif()
file(READ "${OUT}/short-run.json" json)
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
