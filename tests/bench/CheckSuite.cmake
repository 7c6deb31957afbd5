cmake_minimum_required(VERSION 3.25)
# MODE=list: every benchmark is registered (the AVX2 variants are checked where the processor
# runs them, by the unit tests). MODE=run: a tiny run passes verification, exits
# cleanly, prints the summary and writes JSON that names every benchmark and the suite's context.
# MODE=bad-flags: each bad flag ends the program with status 1 and one sentence, measuring nothing.
set(expected masks/EnumAllValues tuples/EnumAllTuples words/EnumAllWords memset/8860544
             memset/6645408 masks/GosperMasks masks/PairTableMasks/portable
             tuples/PairTableTuples/portable masks/TwoThreadMasks/portable
             tuples/TwoThreadTuples/portable store/8860544 store/6645408)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

if(MODE STREQUAL "script")
  # scripts/bench.sh as the README shows it, from another folder: standard output must be the
  # JSON alone, the build's output on standard error, the relative path taken from there.
  execute_process(
    COMMAND bash ${SCRIPT} --benchmark_format=json --benchmark_filter=memset/6645408
            --benchmark_min_time=0.001 --benchmark_repetitions=2 --benchmark_out=here.json
    WORKING_DIRECTORY ${OUT}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  string(JSON count ERROR_VARIABLE not_json LENGTH "${output}" benchmarks)
  if(NOT status EQUAL 0 OR not_json OR NOT EXISTS "${OUT}/here.json")
    message(FATAL_ERROR "scripts/bench.sh: ${status}, ${not_json}:\n${output}\n${errors}")
  endif()
  return()
endif()

if(MODE STREQUAL "compare")
  # scripts/compare.sh on two small fixed result files: compare.py's median change and U test,
  # and the ratios to memset side by side with their uncertainty.
  execute_process(
    COMMAND bash ${COMPARE} ${FIXTURES}/old.json ${FIXTURES}/new.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  set(lines
    "masks/EnumAllValues/real_time_pvalue +0\\.0765"
    "masks/EnumAllValues/real_time_median +-0\\.2683 +-0\\.2683 +410 +300"
    "- old: `[^`]*old.json` \\(Fixture CPU, aaaaaaaaaaaa, 2026-12-01"
    "\\| `masks/EnumAllValues` \\| 4\\.10x ± 0\\.11 \\| 3\\.00x ± 0\\.00 \\| -26\\.8 % ± 1\\.9 \\|")
  foreach(line IN LISTS lines)
    if(NOT status EQUAL 0 OR NOT output MATCHES "${line}")
      message(FATAL_ERROR "scripts/compare.sh (${status}): no line like ${line}:\n${output}\n${errors}")
    endif()
  endforeach()
  return()
endif()

if(MODE STREQUAL "curve")
  # The cost curve at its smallest size: checked, timed against both yardsticks of the same
  # bytes, and drawn as a curve from its result file.
  execute_process(
    COMMAND ${PROGRAM} --combobench_curve=true --benchmark_filter=^masks16/
            --benchmark_min_time=0.001 --benchmark_repetitions=2
            --benchmark_out=${OUT}/curve.json --benchmark_out_format=json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
  # Every row but memset's own carries a ratio to memset.
  foreach(row masks16/GosperMasks masks16/PairTableMasks/ masks16/TripleTableMasks/ store/64064
              memset/64064)
    set(ratio " +[0-9.]+x")
    if(row MATCHES "^memset")
      set(ratio " +[0-9]")
    endif()
    if(NOT status EQUAL 0 OR NOT errors MATCHES "\n${row}[^\n]*${ratio}")
      message(FATAL_ERROR "curve (${status}): no summary row ${row}:\n${output}\n${errors}")
    endif()
  endforeach()
  if(errors MATCHES "masks33/")
    message(FATAL_ERROR "the filter let a larger list run:\n${errors}")
  endif()
  execute_process(
    COMMAND bash ${CHART} --from ${OUT}/curve.json --out ${OUT}/curve.png
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  file(SIZE "${OUT}/curve.png" size)
  if(NOT status EQUAL 0 OR size LESS 10000)
    message(FATAL_ERROR "the curve's chart (${status}):\n${output}\n${errors}")
  endif()
  return()
endif()

if(MODE STREQUAL "chart")
  # The chart from a saved result file, titled from the file's machine, not this one's.
  execute_process(
    COMMAND bash ${CHART} --from ${FIXTURES}/new.json --out ${OUT}/chart.png
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  file(SIZE "${OUT}/chart.png" size)
  if(NOT status EQUAL 0 OR size LESS 10000)
    message(FATAL_ERROR "scripts/chart.sh (${status}):\n${output}\n${errors}")
  endif()
  file(READ "${OUT}/chart.png" signature LIMIT 4 HEX)
  if(NOT signature STREQUAL "89504e47")
    message(FATAL_ERROR "chart.png is not a PNG file")
  endif()
  return()
endif()

if(MODE STREQUAL "filtered")
  # A filter that names no baseline still gets the memset its workloads are held against (and
  # only that one); the console shows aggregates only; CSV and Markdown carry the ratios.
  foreach(format csv md)
    execute_process(
      COMMAND ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=2
              --benchmark_filter=^masks/PairTable --combobench_summary_format=${format}
              --combobench_summary_out=${OUT}/summary.${format}
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the filtered run failed (${status}):\n${output}\n${errors}")
    endif()
    if(NOT errors MATCHES "\nmemset/8860544 +[0-9]" OR NOT errors MATCHES "\nstore/8860544 +[0-9]"
       OR errors MATCHES "6645408")
      message(FATAL_ERROR "expected the yardsticks of 8860544 bytes alone beside the masks:\n${errors}")
    endif()
    if(NOT errors MATCHES "\nmasks/PairTableMasks/portable +[0-9][^\n]*[0-9]x ± [0-9.]+ +[0-9.]+x ± [0-9]")
      message(FATAL_ERROR "no ratio with its uncertainty:\n${errors}")
    endif()
    string(REGEX MATCHALL "\n[a-z]+/[^ \n]+" rows "${output}")
    foreach(row IN LISTS rows)
      if(NOT row MATCHES "_(mean|median|stddev|cv|mad) *$")
        message(FATAL_ERROR "a repetition on the console: ${row}")
      endif()
    endforeach()
  endforeach()
  file(STRINGS "${OUT}/summary.csv" csv)
  list(GET csv 0 header)
  if(NOT header STREQUAL "name,list,bytes,baseline,threads,rank,us_per_pass,ns_per_comb,mcomb_per_s,gb_per_s,cv,real_per_cpu,vs_memset,vs_memset_error,vs_store,vs_store_error,error")
    message(FATAL_ERROR "CSV header: ${header}")
  endif()
  if(NOT csv MATCHES "masks/PairTableMasks/portable,masks,8860544,false,1,[1-9],[^;]*,[0-9.]+,[0-9.]+,[0-9.]+,[0-9.]+,;")
    message(FATAL_ERROR "CSV row without its ratio and uncertainty: ${csv}")
  endif()
  file(READ "${OUT}/summary.md" md)
  if(NOT md MATCHES "\\| `masks/PairTableMasks/portable` \\|[^\n]*x ± [0-9.]+ \\| [0-9.]+x ± [0-9.]+ \\|")
    message(FATAL_ERROR "Markdown row without its ratio and uncertainty:\n${md}")
  endif()
  return()
endif()

if(MODE STREQUAL "bad-flags")
  set(cases
    "--benchmark_filter=^nothing-matches$|nothing was measured"
    "--benchmark_filter=mask(s|is not a valid regular expression"
    "--benchmark_repetitions=0|must be a whole number"
    "--benchmark_repetitions=-1|must be a whole number"
    "--benchmark_format=bogus|is not a format"
    "--benchmark_out_format=xml|is not a format"
    "--benchmark_out=${OUT}/missing/r.json|No such file or directory")
  list(APPEND cases "COMBOBENCH_VECTOR_PATH=sse9|names no path this processor runs")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 flag)
    list(GET parts 1 sentence)
    set(environment "")
    if(flag MATCHES "^COMBOBENCH_")
      set(environment ${flag})
      set(flag "")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
                            ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=1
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
  # --help names the suite's own flags and setting beside Google Benchmark's.
  execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
  foreach(word --combobench_summary_out --combobench_summary_format COMBOBENCH_PORTABLE
               --benchmark_filter)
    if(NOT status EQUAL 0 OR NOT help MATCHES "${word}")
      message(FATAL_ERROR "--help (${status}) does not name ${word}:\n${help}")
    endif()
  endforeach()
  return()
endif()

# One short run as a user would ask for JSON: standard output must be exactly Google Benchmark's
# JSON, everything else (the summary) on standard error.
execute_process(
  COMMAND ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=2 --benchmark_format=json
          --benchmark_out=${OUT}/short-run.json --benchmark_out_format=json
          --combobench_summary_out=${OUT}/summary.json
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
if(NOT status EQUAL 0 OR errors MATCHES "ERROR")
  message(FATAL_ERROR "the run failed (${status}):\n${output}\n${errors}")
endif()
if(NOT errors MATCHES "(^|\n)\\[[0-9]+/[0-9]+\\] [a-z]+/" OR output MATCHES "\\[[0-9]+/[0-9]+\\]")
  message(FATAL_ERROR "no progress line on standard error, or one on standard output:\n${errors}")
endif()
string(JSON stdout_count ERROR_VARIABLE not_json LENGTH "${output}" benchmarks)
if(not_json)
  message(FATAL_ERROR "standard output is not JSON (${not_json}):\n${output}")
endif()
foreach(name IN LISTS expected)
  if(NOT errors MATCHES "\n${name} +[0-9]")
    message(FATAL_ERROR "no summary line for ${name} on standard error:\n${errors}")
  endif()
endforeach()

file(GLOB written RELATIVE "${OUT}" "${OUT}/*")
list(SORT written)
if(NOT written STREQUAL "short-run.json;summary.json")
  message(FATAL_ERROR "expected short-run.json and summary.json alone, found: ${written}")
endif()
file(READ "${OUT}/short-run.json" json)
string(JSON priority GET "${json}" context combobench_thread_priority)
string(JSON build_type GET "${json}" context combobench_build_type)
string(JSON scaling GET "${json}" context cpu_scaling_enabled)
foreach(key cpu_model logical_cpus usable_cpus caches kernel compiler build_flags commit vector_paths)
  string(JSON value GET "${json}" context combobench_${key})
  if(value STREQUAL "")
    message(FATAL_ERROR "the context has no combobench_${key}")
  endif()
endforeach()
string(JSON count LENGTH "${json}" benchmarks)
math(EXPR last "${count} - 1")
set(seen "")
set(repetitions 0)
foreach(i RANGE ${last})
  string(JSON name GET "${json}" benchmarks ${i} run_name)
  string(JSON type GET "${json}" benchmarks ${i} run_type)
  list(APPEND seen "${name}")
  if(type STREQUAL "iteration")
    math(EXPR repetitions "${repetitions} + 1")
    # Per pass, for whoever reads the file.
    string(JSON ns GET "${json}" benchmarks ${i} ns_per_comb)
    string(JSON bytes GET "${json}" benchmarks ${i} bytes_per_pass)
    if(NOT ns GREATER 0 OR NOT bytes MATCHES "^(8860544|6645408)")
      message(FATAL_ERROR "${name}: ns_per_comb ${ns}, bytes_per_pass ${bytes}")
    endif()
  endif()
endforeach()
list(LENGTH expected expected_count)
math(EXPR expected_repetitions "${expected_count} * 2")
if(repetitions LESS expected_repetitions)
  message(FATAL_ERROR "the file holds ${repetitions} repetitions, not every one")
endif()
foreach(name IN LISTS expected)
  # Run names carry the timing mode, as in "masks/EnumAllValues/real_time".
  if(NOT "${name}/real_time" IN_LIST seen)
    message(FATAL_ERROR "${name} missing from the JSON output: ${seen}")
  endif()
endforeach()

# The summary file: every benchmark, and every workload's ratio with its uncertainty.
file(READ "${OUT}/summary.json" summary)
string(JSON rows LENGTH "${summary}" rows)
math(EXPR last "${rows} - 1")
set(summarised "")
foreach(i RANGE ${last})
  string(JSON name GET "${summary}" rows ${i} name)
  string(JSON baseline GET "${summary}" rows ${i} baseline)
  list(APPEND summarised "${name}")
  if(NOT baseline)
    string(JSON ratio GET "${summary}" rows ${i} vs_memset)
    string(JSON error GET "${summary}" rows ${i} vs_memset_error)
    if(NOT ratio GREATER 0 OR error STREQUAL "null")
      message(FATAL_ERROR "${name}: ratio ${ratio} ± ${error}")
    endif()
  endif()
endforeach()
foreach(name IN LISTS expected)
  if(NOT name IN_LIST summarised)
    message(FATAL_ERROR "${name} missing from the summary file: ${summarised}")
  endif()
endforeach()
message(STATUS "priority: ${priority}; build: ${build_type}; CPU scaling: ${scaling}")
