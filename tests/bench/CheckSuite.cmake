cmake_minimum_required(VERSION 3.25)
# MODE=list: every benchmark is registered (the AVX2 variants are checked where the processor
# runs them, by the unit tests). MODE=run: a tiny run passes verification, exits
# cleanly, prints the summary and writes JSON that names every benchmark and the suite's context.
# MODE=bad-flags: each bad flag ends the program with status 1 and one sentence, measuring nothing.
# WINDOWS: the Windows build, run under EMULATOR (Wine); MODE=run then times a few benchmarks of
# each list.
set(expected masks/EnumAllValues tuples/EnumAllTuples words/EnumAllWords memset/8860544
             memset/6645408 masks/GosperMasks tuples/SpillStoreTuples masks/LibraryFill/portable
             tuples/LibraryFill/portable masks/LibraryParallelFill/portable
             tuples/LibraryParallelFill/portable tuples/TripleTableTuples/portable
             tuples/TwoThreadTripleTuples/portable store/8860544 store/6645408 store_all/8860544
             store_all/6645408)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
if(EMULATOR)
  set(PROGRAM ${EMULATOR} ${PROGRAM})
endif()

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

# Runs bash SCRIPT ARGN and expects STATUS, nothing on standard output and one sentence on
# standard error, named after the script and matching PHRASE.
function(expect_one_sentence script status phrase)
  execute_process(COMMAND bash ${script} ${ARGN}
                  RESULT_VARIABLE got OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  get_filename_component(name ${script} NAME)
  if(NOT got STREQUAL status OR NOT output STREQUAL ""
     OR NOT errors MATCHES "^${name}: [^\n]*${phrase}[^\n]*\\.\n$")
    message(FATAL_ERROR "${name} ${ARGN}: expected status ${status} and one sentence like "
                        "'${phrase}', got ${got}:\n${output}\n${errors}")
  endif()
endfunction()

# scripts/compare.sh on the fixtures, the new one with every FROM (HOW ALL) or the first (HOW
# FIRST) replaced by TO: status 0 and the lines that follow (as expect_lines takes them).
function(expect_comparison_of_edited what how from to)
  file(READ ${FIXTURES}/new.json text)
  if(how STREQUAL "FIRST")
    string(FIND "${text}" "${from}" at)
    string(LENGTH "${from}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${text}" 0 ${at} head)
    string(SUBSTRING "${text}" ${after} -1 tail)
    set(text "${head}${to}${tail}")
  else()
    string(REPLACE "${from}" "${to}" text "${text}")
  endif()
  file(WRITE ${OUT}/edited-new.json "${text}")
  execute_process(
    COMMAND bash ${COMPARE} ${FIXTURES}/old.json ${OUT}/edited-new.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/compare.sh on ${what} (${status}):\n${output}\n${errors}")
  endif()
  expect_lines("${what}" "${output}" ${ARGN})
endfunction()

# Files a user may hand the scripts by mistake.
function(write_bad_inputs)
  file(WRITE ${OUT}/empty.json "")
  file(WRITE ${OUT}/truncated.json "{\"context\": {}, \"benchmarks\": [\n")
  file(WRITE ${OUT}/not-results.json "[1, 2]")
  file(WRITE ${OUT}/no-time.json
       "{\"benchmarks\": [{\"run_name\": \"masks/EnumAllValues/real_time\", \"time_unit\": \"us\"}]}")
  file(WRITE ${OUT}/aggregates-only.json
       "{\"benchmarks\": [{\"run_name\": \"masks/EnumAllValues/real_time\", "
       "\"run_type\": \"aggregate\", \"real_time\": 1, \"time_unit\": \"us\"}]}")
  file(WRITE ${OUT}/other.json
       "{\"benchmarks\": [{\"run_name\": \"other/real_time\", \"real_time\": 1, "
       "\"time_unit\": \"us\", \"bytes_per_pass\": 8}]}")
  file(WRITE ${OUT}/nan-bytes.json
       "{\"benchmarks\": [{\"run_name\": \"masks/EnumAllValues/real_time\", \"real_time\": 1, "
       "\"time_unit\": \"us\", \"bytes_per_pass\": NaN}]}")
  string(REPEAT "[" 100000 deep)
  file(WRITE ${OUT}/deep.json "${deep}")
  file(MAKE_DIRECTORY ${OUT}/folder.json)
endfunction()

# Expects each regular expression in ARGN to match a line of TEXT, or none to if NOT is first.
function(expect_lines what text)
  set(absent OFF)
  foreach(line IN LISTS ARGN)
    if(line STREQUAL "NOT")
      set(absent ON)
    elseif(absent AND text MATCHES "${line}")
      message(FATAL_ERROR "${what}: a line like ${line}:\n${text}")
    elseif(NOT absent AND NOT text MATCHES "${line}")
      message(FATAL_ERROR "${what}: no line like ${line}:\n${text}")
    endif()
  endforeach()
endfunction()

if(MODE STREQUAL "compare")
  # One row per benchmark, a verdict from the U test: a large change over three repetitions is
  # within noise, over ten it is faster or slower, and a wide spread is noise whatever the medians.
  execute_process(
    COMMAND bash ${COMPARE} ${FIXTURES}/old.json ${FIXTURES}/new.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/compare.sh (${status}):\n${output}\n${errors}")
  endif()
  expect_lines("three repetitions" "${output}"
    "- old: `[^`]*old.json` \\(Fixture CPU, commit aaaaaaaaaaaa, 2026-12-01\\)"
    "\\| `masks/EnumAllValues` +\\| +410 \\| +300 \\| -26\\.8 % \\| 0\\.0765 \\| within noise +\\| +4\\.10x → 3\\.00x \\|"
    "\\| `memset/8860544` +\\| +100 \\| +100 \\| +\\+0\\.0 % \\| 1\\.0000 \\| within noise +\\| +- \\|"
    "\n0 faster, 0 slower, 2 within noise\\."
    "fewer than 9 repetitions"
    NOT "compare\\.py" "_pvalue" "memset, which no change" "different machines" "yardsticks wrote")
  execute_process(
    COMMAND bash ${COMPARE} ${FIXTURES}/ten-old.json ${FIXTURES}/ten-new.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/compare.sh (${status}):\n${output}\n${errors}")
  endif()
  expect_lines("ten repetitions" "${output}"
    "\\| `masks/EnumAllValues` +\\| +403 \\| +302 \\| -25\\.2 % \\| 0\\.0002 \\| faster +\\|"
    "\\| `words/EnumAllWords` +\\| +202 \\| +240 \\| \\+19\\.4 % \\| 0\\.0002 \\| slower +\\|"
    "\\| `tuples/EnumAllTuples` +\\| +102 \\| +128 \\| \\+24\\.9 % \\| 0\\.4713 \\| within noise +\\|"
    "\\| `memset/6645408` +\\| +110 \\| +121 \\| \\+10\\.0 % \\| 0\\.0002 \\| slower +\\|"
    "\n1 faster, 2 slower, 2 within noise\\."
    "memset, which no change of the code touches, is slower"
    NOT "fewer than 9 repetitions")

  # Files whose yardsticks wrote different bytes (the old one's context, from before, names none:
  # zeros) are told apart.
  expect_comparison_of_edited("another byte" ALL "\"context\": {"
    "\"context\": {\"combobench_yardstick_byte\": \"0x5a\","
    "The yardsticks wrote 0x00 bytes in the old file and 0x5a in the new")
  # A benchmark that failed in one file is said to have failed there, not to be missing from it.
  expect_comparison_of_edited("a failed benchmark" ALL "\"run_name\": \"masks/EnumAllValues/real_time\","
    "\"run_name\": \"masks/EnumAllValues/real_time\", \"error_occurred\": true,"
    "Failed, with no time: `masks/EnumAllValues` in the new file\\."
    NOT "In one file only")
  # So is one of which a single repetition failed: its others are no figure to compare.
  expect_comparison_of_edited("a failed repetition" FIRST
    "\"run_name\": \"masks/EnumAllValues/real_time\","
    "\"run_name\": \"masks/EnumAllValues/real_time\", \"error_occurred\": true,"
    "Failed, with no time: `masks/EnumAllValues` in the new file\\."
    NOT "`masks/EnumAllValues` +\\|")
  # An output that cannot take the comparison is one sentence, not a traceback.
  execute_process(COMMAND bash ${COMPARE} ${FIXTURES}/old.json ${FIXTURES}/new.json
                  OUTPUT_FILE /dev/full RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 1 OR NOT errors MATCHES
     "^compare.sh: could not write the comparison: No space left on device\.\n$")
    message(FATAL_ERROR "compare.sh > /dev/full: expected status 1 and one sentence, got "
                        "${status}:\n${errors}")
  endif()
  # A reader gone before the comparison is written (as `| head` may be): no traceback.
  execute_process(COMMAND /usr/bin/python3 -c
                  "import os, subprocess, sys; r, w = os.pipe(); os.close(r); sys.exit(subprocess.run(['bash'] + sys.argv[1:], stdout=w).returncode)"
                  ${COMPARE} ${FIXTURES}/old.json ${FIXTURES}/new.json
                  RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 141 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "compare.sh into a closed pipe: expected status 141 and nothing said, got "
                        "${status}:\n${errors}")
  endif()

  # --full adds compare.py's own lines (the same p-value) and the ratios with their uncertainty.
  execute_process(
    COMMAND bash ${COMPARE} --full ${FIXTURES}/old.json ${FIXTURES}/new.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/compare.sh --full (${status}):\n${output}\n${errors}")
  endif()
  expect_lines("--full" "${output}"
    "\\| 0\\.0765 \\| within noise"
    "masks/EnumAllValues/real_time_pvalue +0\\.0765"
    "masks/EnumAllValues/real_time_median +-0\\.2683 +-0\\.2683 +410 +300"
    "\\| `masks/EnumAllValues` \\| +4\\.10x ± 0\\.11 \\| +3\\.00x ± 0\\.00 \\| -26\\.8 % ± 1\\.9 \\|")

  # The yardsticks are the ones the files' context names: here memset renamed.
  foreach(side old new)
    file(READ ${FIXTURES}/${side}.json text)
    string(REPLACE "memset/" "zero/" text "${text}")
    string(REPLACE "\"context\": {" "\"context\": {\"combobench_yardsticks\": \"zero\"," text
           "${text}")
    file(WRITE ${OUT}/renamed-${side}.json "${text}")
  endforeach()
  execute_process(
    COMMAND bash ${COMPARE} --full ${OUT}/renamed-old.json ${OUT}/renamed-new.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/compare.sh on renamed yardsticks (${status}):\n${output}\n${errors}")
  endif()
  expect_lines("renamed yardsticks" "${output}"
    "\\| vs zero, old → new \\|"
    "\\| `masks/EnumAllValues` +\\| +410 \\| +300 \\| -26\\.8 % \\| 0\\.0765 \\| within noise +\\| +4\\.10x → 3\\.00x \\|\n\\| `zero/8860544` "
    "## Ratio to zero of the same bytes, per list"
    "\\| `masks/EnumAllValues` \\| +4\\.10x ± 0\\.11 \\| +3\\.00x ± 0\\.00 \\| -26\\.8 % ± 1\\.9 \\|"
    NOT "memset")

  execute_process(COMMAND bash ${COMPARE} --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "compare.sh --help: ${status}")
  endif()
  expect_lines("--help" "${help}" "usage: compare.sh \\[--full\\] OLD.json NEW.json" "\n  --full "
               "Mann-Whitney U" "within noise")

  write_bad_inputs()
  set(new ${FIXTURES}/new.json)
  expect_one_sentence(${COMPARE} 1 "cannot read [^ ]*missing.json: no such file" ${OUT}/missing.json ${new})
  expect_one_sentence(${COMPARE} 1 "cannot read [^ ]*folder.json: is a directory" ${new} ${OUT}/folder.json)
  expect_one_sentence(${COMPARE} 1 "empty.json is empty" ${OUT}/empty.json ${new})
  expect_one_sentence(${COMPARE} 1 "truncated.json is not JSON" ${new} ${OUT}/truncated.json)
  file(WRITE ${OUT}/unterminated.json "{\"context\": \"x")
  expect_one_sentence(${COMPARE} 1 "unterminated.json is not JSON \\(unterminated string starting at line 1\\)"
                      ${new} ${OUT}/unterminated.json)
  expect_one_sentence(${COMPARE} 1 "not-results.json holds no benchmark results" ${OUT}/not-results.json ${new})
  expect_one_sentence(${COMPARE} 1 "no-time.json: benchmark entry 1 has no real_time" ${new} ${OUT}/no-time.json)
  expect_one_sentence(${COMPARE} 1 "aggregates-only.json holds no benchmark" ${OUT}/aggregates-only.json ${new})
  expect_one_sentence(${COMPARE} 1 "nan-bytes.json: benchmark entry 1 has a bytes_per_pass that is not a number of bytes" ${new} ${OUT}/nan-bytes.json)
  expect_one_sentence(${COMPARE} 1 "deep.json nests its JSON deeper than any result file" ${OUT}/deep.json ${new})
  expect_one_sentence(${COMPARE} 1 "new.json and [^ ]*other.json have no benchmark in common" ${new} ${OUT}/other.json)
  expect_one_sentence(${COMPARE} 2 "give two result files" ${new})
  expect_one_sentence(${COMPARE} 2 "--fast is not an option" --fast ${new} ${new})
  return()
endif()

if(MODE STREQUAL "spaces")
  # The library's spaces at 5 of 12, the other pair filtered out: every row checked and timed,
  # the writes held against each yardstick of the same bytes, the ranks against none.
  execute_process(
    COMMAND ${PROGRAM} --combobench_nk=12:5,9:8 --benchmark_filter=5of12/
            --benchmark_min_time=0.001 --benchmark_repetitions=2
            --combobench_summary_out=${OUT}/summary.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
  if(NOT status EQUAL 0 OR output MATCHES "ERROR" OR output MATCHES "of9/")
    message(FATAL_ERROR "the spaces' run (${status}):\n${output}\n${errors}")
  endif()
  set(ratio " +[0-9.]+x ± [0-9.]+")
  foreach(row masks5of12/Fill masks5of12/FillAll masks5of12/Visit tuples5of12/Fill
              tuples5of12/FillAll tuples5of12/Visit)
    if(NOT output MATCHES "\n +[0-9]+  ${row} +[0-9.]+ +[0-9.]+ +[0-9.]+${ratio}")
      message(FATAL_ERROR "no summary row ${row} with its ratio:\n${output}")
    endif()
  endforeach()
  foreach(row ranks5of12/MaskAt ranks5of12/TupleAt ranks5of12/RankOfMask ranks5of12/RankOfTuple)
    if(NOT output MATCHES "\n +[0-9]+  ${row} +[0-9.]+ +[0-9.]+ +[0-9.]+ *!?\n")
      message(FATAL_ERROR "no summary row ${row}, or one with a ratio:\n${output}")
    endif()
  endforeach()
  # 792 masks and 792 tuples of five numbers.
  foreach(row memset/6336 store/6336 store_all/6336 memset/3960 store/3960 store_all/3960)
    if(NOT output MATCHES "\n +${row} +[0-9]")
      message(FATAL_ERROR "no yardstick ${row}:\n${output}")
    endif()
  endforeach()
  file(READ "${OUT}/summary.json" summary)
  string(JSON rows LENGTH "${summary}" rows)
  if(NOT rows EQUAL 16)
    message(FATAL_ERROR "the summary file holds ${rows} rows, not 10 and 6 yardsticks")
  endif()
  # The library's own path, one; or the one COMBOBENCH_VECTOR_PATH names, every row still right.
  string(JSON paths GET "${summary}" context combobench_vector_paths)
  if(NOT paths MATCHES "^(portable|avx2|avx512)$")
    message(FATAL_ERROR "the spaces' run names the vector paths '${paths}', not one")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env COMBOBENCH_VECTOR_PATH=portable
            ${PROGRAM} --combobench_nk=12:5 --benchmark_filter=5of12/Visit
            --benchmark_min_time=0.001 --benchmark_repetitions=1
            --combobench_summary_out=${OUT}/portable.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
  file(READ "${OUT}/portable.json" summary)
  string(JSON paths GET "${summary}" context combobench_vector_paths)
  if(NOT status EQUAL 0 OR output MATCHES "ERROR" OR NOT output MATCHES "tuples5of12/Visit"
     OR NOT paths STREQUAL "portable")
    message(FATAL_ERROR "the spaces' run on the portable path (${status}, '${paths}'):\n${output}\n${errors}")
  endif()
  # 8 of 64, whose lists no machine holds, beside 3 of 10: its fill rows left out and said, its
  # rank rows and its visits of the middle ranks checked and timed, under a limit far below the
  # lists.
  set(limit "")
  if(NOT SANITIZED AND NOT WINDOWS)
    set(limit prlimit --as=2147483648 --)
  endif()
  execute_process(
    COMMAND ${limit} ${PROGRAM} --combobench_nk=10:3,64:8 --benchmark_filter=8of64/
            --benchmark_min_time=0.001 --benchmark_repetitions=1
            --combobench_summary_out=${OUT}/listless.json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
  set(notice "^combobench-bench: the fill rows of 8 of 64 are left out and their visits pass at most 67108864 ranks from the middle: the lists of 8 of 64 and their references need 141637 MB of memory, and [0-9]+ MB is available.\n")
  string(REGEX MATCHALL "combobench-bench: " sentences "${errors}")
  list(LENGTH sentences count)
  if(NOT status EQUAL 0 OR output MATCHES "ERROR" OR output MATCHES "/Fill" OR NOT count EQUAL 1
     OR NOT errors MATCHES "${notice}")
    message(FATAL_ERROR "the run of a space without lists (${status}):\n${output}\n${errors}")
  endif()
  foreach(row masks8of64/Visit tuples8of64/Visit ranks8of64/MaskAt ranks8of64/TupleAt
              ranks8of64/RankOfMask ranks8of64/RankOfTuple)
    if(NOT output MATCHES "\n +[0-9]+  ${row} +[0-9.]+ +[0-9.]+ ")
      message(FATAL_ERROR "no summary row ${row}:\n${output}")
    endif()
  endforeach()
  file(READ "${OUT}/listless.json" summary)
  string(JSON visited GET "${summary}" context combobench_visited_ranks)
  if(NOT visited STREQUAL "8of64: 67108864 from 2179528252")
    message(FATAL_ERROR "the visited ranks are '${visited}'")
  endif()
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
  foreach(row masks16/GosperMasks masks16/TripleTableMasks/ store/64064
              memset/64064)
    set(ratio " +[0-9.]+x")
    if(row MATCHES "^memset")
      set(ratio " +[0-9]")
    endif()
    if(NOT status EQUAL 0 OR NOT output MATCHES "\n +[0-9]*  ${row}[^\n]*${ratio}")
      message(FATAL_ERROR "curve (${status}): no summary row ${row}:\n${output}\n${errors}")
    endif()
  endforeach()
  if(output MATCHES "masks33/")
    message(FATAL_ERROR "the filter let a larger list run:\n${output}")
  endif()
  if(WINDOWS)
    return()  # the chart is drawn by a Linux tool
  endif()
  execute_process(
    COMMAND bash ${CHART} --from ${OUT}/curve.json --out ${OUT}/curve.png
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  file(SIZE "${OUT}/curve.png" size)
  if(NOT status EQUAL 0 OR size LESS 10000)
    message(FATAL_ERROR "the curve's chart (${status}):\n${output}\n${errors}")
  endif()
  # The filtered curve holds one size: its axis says which, in the words it prints here.
  if(NOT output MATCHES "wrote [^\n]*curve.png: the cost curve for n = 16\n")
    message(FATAL_ERROR "the curve's chart does not say it holds n = 16 alone:\n${output}")
  endif()
  return()
endif()

if(MODE STREQUAL "curve-k")
  # The cost curve over k at its two smallest pairs of the panels asked for (6 of 16, and 8 of 16
  # for n/2), the other pairs filtered out: each fill checked and timed against the yardsticks
  # of its bytes, then drawn a panel per k from the result file.
  execute_process(
    COMMAND ${PROGRAM} --combobench_curve_k=6,n/2 --benchmark_filter=of16/
            --benchmark_min_time=0.001 --benchmark_repetitions=2
            --benchmark_out=${OUT}/curve-k.json --benchmark_out_format=json
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
  if(NOT status EQUAL 0 OR output MATCHES "ERROR|Visit|ranks|of1[7-9]/|of[2-6][0-9]/")
    message(FATAL_ERROR "the curve over k (${status}):\n${output}\n${errors}")
  endif()
  foreach(row masks6of16/Fill masks6of16/FillAll tuples6of16/Fill tuples6of16/FillAll
              masks8of16/Fill masks8of16/FillAll tuples8of16/Fill tuples8of16/FillAll)
    if(NOT output MATCHES "\n +[0-9]+  ${row} +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+x")
      message(FATAL_ERROR "no summary row ${row} with its ratio:\n${output}")
    endif()
  endforeach()
  # 8008 masks and tuples of six, 12870 masks and tuples of eight (as many bytes).
  foreach(row memset/64064 store/48048 store_all/102960)
    if(NOT output MATCHES "\n +${row} +[0-9]")
      message(FATAL_ERROR "no yardstick ${row}:\n${output}")
    endif()
  endforeach()
  if(NOT errors MATCHES "combobench_curve_k: 6,n/2\n")
    message(FATAL_ERROR "the context does not name the panels:\n${errors}")
  endif()
  if(WINDOWS)
    return()  # the chart is drawn by a Linux tool
  endif()
  execute_process(
    COMMAND bash ${CHART} --from ${OUT}/curve-k.json --out ${OUT}/curve-k.png
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 600)
  file(SIZE "${OUT}/curve-k.png" size)
  if(NOT status EQUAL 0 OR size LESS 10000
     OR NOT output MATCHES "wrote [^\n]*curve-k.png: the cost curve over k for k = 6 and n/2\n")
    message(FATAL_ERROR "the curve over k's chart (${status}):\n${output}\n${errors}")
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

  # Its own help, not the suite's; a bad file or flag ends it in one sentence, drawing nothing.
  execute_process(COMMAND bash ${CHART} --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chart.sh --help: ${status}")
  endif()
  expect_lines("--help" "${help}" "usage: chart.sh \\[--from RESULTS.json\\] \\[--out CHART.png\\]"
               "\n  --from FILE " "\n  --out FILE " NOT "--benchmark_filter")
  write_bad_inputs()
  set(to --out ${OUT}/bad.png)
  expect_one_sentence(${CHART} 2 "--from needs a file name" --from)
  expect_one_sentence(${CHART} 2 "--out needs a file name" --from ${FIXTURES}/new.json --out)
  expect_one_sentence(${CHART} 2 "--from needs a file name" --from= ${to})
  expect_one_sentence(${CHART} 2 "bad.txt is not a .png, .svg or .pdf" --out ${OUT}/bad.txt)
  expect_one_sentence(${CHART} 2 "--benchmark_filter=masks would go to the suite"
                      --from ${FIXTURES}/new.json ${to} --benchmark_filter=masks)
  expect_one_sentence(${CHART} 2 "--benchmark_out=[^ ]*mine.json would go to the suite, whose result file the chart names"
                      ${to} --benchmark_filter=memset --benchmark_out=${OUT}/mine.json)
  expect_one_sentence(${CHART} 2 "--benchmark_out_format=csv would go to the suite"
                      ${to} --benchmark_out_format=csv)
  expect_one_sentence(${CHART} 1 "cannot read [^ ]*missing.json: no such file" --from ${OUT}/missing.json ${to})
  expect_one_sentence(${CHART} 1 "empty.json is empty" --from ${OUT}/empty.json ${to})
  expect_one_sentence(${CHART} 1 "truncated.json is not JSON" --from ${OUT}/truncated.json ${to})
  expect_one_sentence(${CHART} 1 "not-results.json holds no benchmark results" --from ${OUT}/not-results.json ${to})
  expect_one_sentence(${CHART} 1 "other.json holds no list of the suite" --from ${OUT}/other.json ${to})
  if(EXISTS ${OUT}/bad.png)
    message(FATAL_ERROR "a bad input still drew ${OUT}/bad.png")
  endif()
  # Nor does it leave the folder it would have drawn into.
  file(REMOVE_RECURSE ${OUT}/new-folder ${OUT}/made)
  expect_one_sentence(${CHART} 1 "cannot read [^ ]*missing.json: no such file"
                      --from ${OUT}/missing.json --out ${OUT}/new-folder/chart.png)
  if(EXISTS ${OUT}/new-folder)
    message(FATAL_ERROR "a bad input left the folder ${OUT}/new-folder")
  endif()
  # A context that names no yardstick is drawn against memset, as files from before it were.
  file(READ ${FIXTURES}/new.json text)
  string(REPLACE "\"context\": {" "\"context\": {\"combobench_yardsticks\": \",\"," text "${text}")
  file(WRITE ${OUT}/no-yardsticks.json "${text}")
  file(REMOVE ${OUT}/no-yardsticks.png)
  execute_process(COMMAND bash ${CHART} --from ${OUT}/no-yardsticks.json --out ${OUT}/no-yardsticks.png
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}/no-yardsticks.png)
    message(FATAL_ERROR "chart.sh of a context that names no yardstick (${status}):\n${errors}")
  endif()
  # Names that begin with a dash are files, not options, in the --name=value form.
  file(COPY_FILE ${FIXTURES}/new.json ${OUT}/-new.json)
  file(REMOVE ${OUT}/-chart.png)
  execute_process(COMMAND bash ${CHART} --from=-new.json --out=-chart.png WORKING_DIRECTORY ${OUT}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}/-chart.png)
    message(FATAL_ERROR "chart.sh --from=-new.json --out=-chart.png (${status}):\n${errors}")
  endif()
  # A good one draws into a folder that is not there yet.
  execute_process(COMMAND bash ${CHART} --from ${FIXTURES}/new.json --out ${OUT}/made/chart.png
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 600)
  if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}/made/chart.png)
    message(FATAL_ERROR "chart.sh into a new folder (${status}):\n${errors}")
  endif()
  return()
endif()

if(MODE STREQUAL "filtered")
  # A filter that names no baseline still gets the memset its workloads are held against (and
  # only that one); CSV and Markdown carry the ratios. By default standard output is the ranked
  # summary alone, Google Benchmark's context on standard error; with the table display, standard
  # output is Google Benchmark's table of aggregates, the summary on standard error.
  foreach(format_display csv|summary md|table)
    string(REPLACE "|" ";" format_display "${format_display}")
    list(GET format_display 0 format)
    list(GET format_display 1 display)
    set(flags --combobench_display=${display})
    if(display STREQUAL "summary")
      set(flags "")  # the default
    endif()
    execute_process(
      COMMAND ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=2
              --benchmark_filter=^masks/LibraryFill/ --combobench_summary_format=${format}
              --combobench_summary_out=${OUT}/summary.${format} ${flags}
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the filtered run failed (${status}):\n${output}\n${errors}")
    endif()
    if(display STREQUAL "summary")
      set(summary "${output}")
      set(other "${errors}")
    else()
      set(summary "${errors}")
      set(other "${output}")
    endif()
    if(NOT summary MATCHES "\n +memset/8860544 +[0-9]" OR NOT summary MATCHES "\n +store/8860544 +[0-9]"
       OR summary MATCHES "6645408")
      message(FATAL_ERROR "${display}: expected the yardsticks of 8860544 bytes alone beside the masks:\n${summary}")
    endif()
    if(NOT summary MATCHES "\n +[1-9]  masks/LibraryFill/portable +[0-9][^\n]*[0-9]x ± [0-9.]+ +[0-9.]+x ± [0-9]")
      message(FATAL_ERROR "${display}: no ranked row with its ratio and uncertainty:\n${summary}")
    endif()
    if(other MATCHES "masks/LibraryFill/portable +[0-9.]+ +[0-9.]+ +[0-9.]+")
      message(FATAL_ERROR "${display}: the summary on both streams:\n${other}")
    endif()
    if(display STREQUAL "summary")
      if(output MATCHES "real_time_median" OR NOT errors MATCHES "Run on \\(")
        message(FATAL_ERROR "the default display shows Google Benchmark's table, or no context:\n${output}\n${errors}")
      endif()
    else()
      string(REGEX MATCHALL "\n[a-z]+/[^ \n]+" rows "${output}")
      if(NOT rows)
        message(FATAL_ERROR "the table display shows no table:\n${output}")
      endif()
      foreach(row IN LISTS rows)
        if(NOT row MATCHES "_(mean|median|stddev|cv|mad) *$")
          message(FATAL_ERROR "a repetition on the console: ${row}")
        endif()
      endforeach()
    endif()
  endforeach()
  # Each file says where and how it was measured, and each row whether it is reliable and why:
  # the CSV as a header and rows alone, the run's facts the last columns of every row.
  file(STRINGS "${OUT}/summary.csv" csv)
  list(GET csv 0 header)
  if(NOT header MATCHES "^name,list,bytes,baseline,threads,rank,us_per_pass,ns_per_comb,mcomb_per_s,gb_per_s,cv,real_per_cpu,vs_memset,vs_memset_error,vs_store,vs_store_error,vs_store_all,vs_store_all_error,error,unreliable,unreliable_reason,combobench_cpu_model,.*,combobench_build_type,.*,combobench_commit,.*,repetitions,load_average_start,load_average_end,load_average_cpus,load_average_usable_cpus$")
    message(FATAL_ERROR "CSV header: ${header}")
  endif()
  # Windows keeps no load average: the context says so, and no figure is made up.
  set(load "[0-9.]+,[0-9.]+,[0-9]+,[0-9]+")
  set(md_load "\nLoad average ")
  if(WINDOWS)
    set(load ",,[0-9]+,[0-9]+")
    set(md_load "\n- load_average: not available")
  endif()
  if(NOT csv MATCHES "masks/LibraryFill/portable,masks,8860544,false,1,[1-9],[^;]*,[0-9.]+,[0-9.]+,[0-9.]+,[0-9.]+,,,,(false|true,[^,;]+),[^;]*,2,${load}(;|$)")
    message(FATAL_ERROR "CSV row without its ratio, uncertainty, reliability and run: ${csv}")
  endif()
  if(csv MATCHES "(^|;)#")
    message(FATAL_ERROR "the CSV summary holds more than a header and rows:\n${csv}")
  endif()
  file(READ "${OUT}/summary.md" md)
  if(NOT md MATCHES "\\| `masks/LibraryFill/portable` \\|[^\n]*x ± [0-9.]+ \\| [0-9.]+x ± [0-9.]+ \\|[^\n]* \\|\n")
    message(FATAL_ERROR "Markdown row without its ratio and uncertainty:\n${md}")
  endif()
  expect_lines("the Markdown summary" "${md}" "\n- cpu_model: " "\n- commit: " "\n- repetitions: 2\n"
               "${md_load}")
  return()
endif()

if(MODE STREQUAL "display")
  # The table display follows Google Benchmark's display flags: the time unit, counters as
  # columns, colour even into a pipe.
  execute_process(
    COMMAND ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=2
            --benchmark_filter=^memset/6645408 --benchmark_time_unit=ms --combobench_display=table
            --benchmark_counters_tabular=true --benchmark_color=true
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
  string(ASCII 27 escape)
  set(colored "${escape}\\[")
  if(WINDOWS)
    set(colored "")  # Google Benchmark colours a Windows console through its API, a pipe not at all
  endif()
  if(NOT status EQUAL 0 OR NOT output MATCHES "Iterations +bytes_per_pass[^\n]+ns_per_comb"
     OR NOT output MATCHES "real_time_median[^\n]* ms " OR NOT output MATCHES "${colored}")
    message(FATAL_ERROR "the display (${status}) ignores a flag:\n${output}\n${errors}")
  endif()
  # Pinned to one CPU, the result file and the summary count one usable CPU, whatever is online.
  find_program(TASKSET taskset)
  if(TASKSET AND NOT WINDOWS)
    execute_process(
      COMMAND ${TASKSET} -c 0 ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=1
              --benchmark_filter=^memset/6645408 --benchmark_format=json
              --combobench_summary_out=${OUT}/pinned.json
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
    string(JSON usable ERROR_VARIABLE bad GET "${output}" context combobench_usable_cpus)
    file(READ ${OUT}/pinned.json summary)
    string(JSON summary_usable ERROR_VARIABLE bad_summary GET "${summary}" load_average usable_cpus)
    if(NOT status EQUAL 0 OR NOT usable STREQUAL "1" OR NOT summary_usable STREQUAL "1")
      message(FATAL_ERROR "pinned (${status}): usable CPUs ${usable} in the result, "
                          "${summary_usable} in the summary:\n${errors}")
    endif()
  endif()
  # So does the summary display: the time unit, colour.
  execute_process(
    COMMAND ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=2
            --benchmark_filter=^memset/6645408 --benchmark_time_unit=ms --benchmark_color=true
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT status EQUAL 0 OR NOT output MATCHES " ms/pass " OR NOT output MATCHES "\n +memset/6645408 +[0-9]+\\.[0-9][0-9][0-9] ")
    message(FATAL_ERROR "the summary display (${status}) ignores the time unit:\n${output}\n${errors}")
  endif()
  return()
endif()

if(MODE STREQUAL "bad-flags")
  # Each row: the flags (and VARIABLE=value settings) of one run, then what its one sentence says.
  # Every run also names both outputs, which must not appear, nor any temporary file beside them.
  set(cases
    "--benchmark_filter=^nothing-matches$|nothing was measured"
    "--benchmark_filter=^memset/6645408$|lists them, each ending in /real_time\\)"
    "--benchmark_filter=mask(s|--benchmark_filter=mask\\(s is not a valid regular expression"
    "--combobench_curve=true --benchmark_filter=mask(s|--benchmark_filter=mask\\(s is not a valid regular expression"
    "--benchmark_repetitions=0|must be a whole number"
    "--benchmark_repetitions=-1|must be a whole number"
    "--combobench_curve=true --benchmark_repetitions=0|--benchmark_repetitions=0 must be a whole number"
    "--benchmark_min_time=-1|--benchmark_min_time=-1 must be a number of seconds above 0"
    "--benchmark_min_time=abc|--benchmark_min_time=abc must be a number of seconds above 0"
    "--benchmark_color=bogus|--benchmark_color=bogus is neither auto, true nor false"
    "--benchmark_enable_random_interleaving=maybe|is neither true nor false"
    "--benchmark_counters_tabular=maybe|is neither true nor false"
    "--benchmark_time_unit=parsec|--benchmark_time_unit=parsec is not a time unit"
    "--benchmark_perf_counters=CYCLES|is refused"
    "--benchmark_context=nopair|must be key=value pairs"
    "--combobench_summary_ot=x|--combobench_summary_ot=x is not a flag"
    "--benchmark_filters=memset|--benchmark_filters=memset is not a flag"
    "--benchmark_format=bogus|is not a format"
    "--benchmark_out_format=xml|is not a format"
    "--benchmark_out=${OUT}/missing/r.json|cannot write the results to [^ ]*: No such file or directory"
    "--combobench_summary_out=${OUT}/missing/s.json|cannot write the summary to [^ ]*: No such file or directory"
    "--combobench_summary_out=${OUT}|cannot write the summary to [^ ]*: Is a directory"
    "COMBOBENCH_VECTOR_PATH=sse9|names no path this processor runs"
    "COMBOBENCH_VECTOR_PATH=sse9 --combobench_nk=12:5|names no path this processor runs"
    "COMBOBENCH_PORTABLE=1 COMBOBENCH_VECTOR_PATH=avx512|ask for different paths"
    "COMBOBENCH_PORTABLE=maybe|COMBOBENCH_PORTABLE=maybe is neither true nor false"
    "BENCHMARK_TIME_UNIT=parsec|BENCHMARK_TIME_UNIT=parsec is not a time unit"
    "--combobench_nk=49:0|--combobench_nk=49:0 must be pairs N:K with 1 <= K <= N <= 64"
    "--combobench_n=49|--combobench_n=49 needs --combobench_k=K beside it"
    "--combobench_pin=next|--combobench_pin=next is neither auto, off nor a CPU's number"
    "--combobench_pin=65535|--combobench_pin=65535: CPU 65535 is not one this thread may run on"
    "--combobench_summary_out=${OUT}/r.json|--benchmark_out and --combobench_summary_out name the same file"
    "--combobench_summary_out=${OUT}/./sub/../r.json|--benchmark_out and --combobench_summary_out name the same file"
    "--combobench_summary_out=r.json|--benchmark_out and --combobench_summary_out name the same file"
    "--benchmark_context=mine=1,combobench_commit=x|names combobench_commit, a key the suite writes itself"
    "--benchmark_context=date=yesterday|names date, a key Google Benchmark writes itself")
  if(WINDOWS)
    # Names that differ in case name one file there.
    list(APPEND cases "--combobench_summary_out=${OUT}/R.JSON|--benchmark_out and --combobench_summary_out name the same file")
  else()
    # A link to the results file, which does not exist yet: writing through it would replace
    # them. Beside the output folder, which must stay empty.
    get_filename_component(folder "${OUT}" NAME)
    file(REMOVE_RECURSE "${OUT}-links")
    file(MAKE_DIRECTORY "${OUT}-links")
    file(CREATE_LINK "../${folder}/r.json" "${OUT}-links/results.json" SYMBOLIC)
    list(APPEND cases "--combobench_summary_out=${OUT}-links/results.json|--benchmark_out and --combobench_summary_out name the same file")
  endif()
  # Nothing large may be allocated before the flags are checked: the cost curve's lists alone
  # take 1.4 GB. (The sanitizers reserve far more address space than a limit would let them.)
  set(limit "")
  # (Wine reserves far more, and Windows has no such limit.)
  if(NOT SANITIZED AND NOT WINDOWS)
    set(limit prlimit --as=1073741824 --)
  endif()
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 words)
    list(GET parts 1 sentence)
    separate_arguments(words UNIX_COMMAND "${words}")
    set(environment "")
    set(flags "")
    foreach(word IN LISTS words)
      if(word MATCHES "^[A-Z_]+=")
        list(APPEND environment "${word}")
      else()
        list(APPEND flags "${word}")
      endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${limit}
                            ${PROGRAM} --benchmark_min_time=0.001 --benchmark_repetitions=1
                            --benchmark_filter=memset --benchmark_out=${OUT}/r.json
                            --combobench_summary_out=${OUT}/s.json ${flags}
                    WORKING_DIRECTORY ${OUT}  # where a case's relative names point
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
    string(REGEX MATCHALL "combobench-bench: [^\n]*\n" sentences "${errors}")
    list(LENGTH sentences count)
    if(NOT status STREQUAL "1" OR NOT count EQUAL 1 OR NOT errors MATCHES "combobench-bench: [^\n]*${sentence}")
      message(FATAL_ERROR "${words}: expected status 1 and one sentence with '${sentence}', got "
                          "${status}:\n${errors}")
    endif()
    if(output MATCHES "memset/")
      message(FATAL_ERROR "${words}: something was measured:\n${output}")
    endif()
    file(GLOB left RELATIVE "${OUT}" "${OUT}/*")
    if(left)
      message(FATAL_ERROR "${words}: left ${left}")
    endif()
  endforeach()

  # A standard output that cannot take the table fails the run. A result file does not take the
  # number of a standard stream the suite was started without, and the console's text with it.
  if(NOT WINDOWS)
    set(short --benchmark_min_time=0.001 --benchmark_repetitions=1 --benchmark_filter=memset/6645408)
    execute_process(COMMAND sh -c "exec \"$@\" > /dev/full" sh ${PROGRAM} ${short}
                    RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 60)
    if(NOT status EQUAL 1 OR NOT errors MATCHES
       "combobench-bench: could not write all of its output to standard output\.\n$")
      message(FATAL_ERROR "> /dev/full: expected status 1 and one sentence, got ${status}:\n${errors}")
    endif()
    # Results that cannot be put in place when the run ends (their temporary file removed while
    # it runs) do not take the summary with them.
    execute_process(
      COMMAND sh -c [[
        "$@" --benchmark_min_time=0.2 --benchmark_repetitions=1 --benchmark_filter=memset/6645408 \
          --benchmark_out=lost.json --combobench_summary_out=kept.json > /dev/null &
        until rm lost.json.partial-* 2> /dev/null; do sleep 0.01; done
        wait $!]] sh ${PROGRAM}
      WORKING_DIRECTORY ${OUT} RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 60)
    file(READ ${OUT}/kept.json json)
    string(JSON rows ERROR_VARIABLE not_json LENGTH "${json}" rows)
    if(NOT status EQUAL 1 OR not_json OR EXISTS ${OUT}/lost.json OR NOT errors MATCHES
       "\ncombobench-bench: cannot write the results to lost.json: No such file or directory\\.\n$")
      message(FATAL_ERROR "results lost (${status}), the summary ${not_json}:\n${errors}")
    endif()
    file(REMOVE ${OUT}/kept.json)
    foreach(closed "2>&-" ">&-")
      execute_process(COMMAND sh -c "exec \"$@\" ${closed}" sh ${PROGRAM} ${short}
                              --benchmark_out=${OUT}/closed.json
                      RESULT_VARIABLE status OUTPUT_VARIABLE output TIMEOUT 60)
      file(READ ${OUT}/closed.json json)
      string(JSON count ERROR_VARIABLE not_json LENGTH "${json}" benchmarks)
      if(NOT status EQUAL 0 OR not_json)
        message(FATAL_ERROR "${closed}: status ${status}, ${not_json}:\n${json}")
      endif()
      file(REMOVE ${OUT}/closed.json)
    endforeach()
  endif()

  # --help prints and opens nothing, whatever else is asked.
  execute_process(COMMAND ${PROGRAM} --benchmark_out=${OUT}/r.json --help
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
  file(GLOB left RELATIVE "${OUT}" "${OUT}/*")
  if(NOT status EQUAL 0 OR left OR NOT output MATCHES "--benchmark_counters_tabular")
    message(FATAL_ERROR "--help (${status}) left '${left}':\n${output}\n${errors}")
  endif()

  # Out of memory says what needed it and how much.
  if(NOT SANITIZED AND NOT WINDOWS)
    execute_process(COMMAND prlimit --as=419430400 --
                            ${PROGRAM} --combobench_curve=true --benchmark_filter=^masks56/Gosper
                            --benchmark_min_time=0.001 --benchmark_repetitions=1
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
    if(NOT status EQUAL 1 OR NOT errors MATCHES
       "combobench-bench: out of memory for the cost curve's list of C\\(56, 6\\) masks and its reference \\(519 MB\\)\\.\n")
      message(FATAL_ERROR "out of memory (${status}):\n${errors}")
    endif()
  endif()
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
  foreach(word --combobench_summary_out --combobench_summary_format --combobench_nk COMBOBENCH_PORTABLE
               --benchmark_filter)
    if(NOT status EQUAL 0 OR NOT help MATCHES "${word}")
      message(FATAL_ERROR "--help (${status}) does not name ${word}:\n${help}")
    endif()
  endforeach()
  # What it says of the output files is this system's: Windows has neither FIFOs nor >(...).
  if(WINDOWS)
    set(kinds "device such as NUL or a named pipe")
    set(foreign "FIFO|gzip|symbolic link")
  else()
    set(kinds "a FIFO or a\npipe such as >\\(gzip")
    set(foreign "NUL")
  endif()
  if(NOT help MATCHES "${kinds}" OR help MATCHES "${foreign}")
    message(FATAL_ERROR "--help does not say what this system's output files are:\n${help}")
  endif()
  return()
endif()

# One short run as a user would ask for JSON: standard output must be exactly Google Benchmark's
# JSON, everything else (the summary) on standard error. Under Wine, a few benchmarks of each list,
# one of them on every CPU, with the yardsticks their ratios need.
set(filter "")
set(min_time 0.001)
if(WINDOWS)
  # Windows counts a thread's CPU time in scheduler ticks (15.6 ms): a shorter repetition has
  # none to count.
  set(min_time 0.05)
  set(filter "--benchmark_filter=^(masks/(EnumAllValues|LibraryParallelFill/portable)|tuples/(EnumAllTuples|TripleTableTuples/portable)|words/EnumAllWords)/")
  set(expected masks/EnumAllValues masks/LibraryParallelFill/portable tuples/EnumAllTuples
               tuples/TripleTableTuples/portable words/EnumAllWords memset/8860544 memset/6645408
               store/8860544 store/6645408 store_all/8860544 store_all/6645408)
endif()
execute_process(
  COMMAND ${PROGRAM} --benchmark_min_time=${min_time} --benchmark_repetitions=2 --benchmark_format=json ${filter}
          --benchmark_out=${OUT}/short-run.json --benchmark_out_format=json
          --combobench_summary_out=${OUT}/summary.json
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
if(NOT status EQUAL 0 OR errors MATCHES "ERROR")
  message(FATAL_ERROR "the run failed (${status}):\n${output}\n${errors}")
endif()
if(NOT errors MATCHES "(^|\n)\\[[0-9]+/[0-9]+\\] [a-z_]+/" OR output MATCHES "\\[[0-9]+/[0-9]+\\]")
  message(FATAL_ERROR "no progress line on standard error, or one on standard output:\n${errors}")
endif()
# Under Wine a thread's CPU time often reads zero for a whole repetition, more so on a busy
# machine, and Google Benchmark writes the spread of such zeros as a bare NaN, which is not JSON:
# that token, there alone, is let through.
function(allow_wines_cpu_spread variable)
  if(WINDOWS)
    string(REGEX REPLACE "(\"aggregate_name\": \"cv\",[^}]*\"cpu_time\": )NaN" "\\1null" json
                         "${${variable}}")
    set(${variable} "${json}" PARENT_SCOPE)
  endif()
endfunction()
allow_wines_cpu_spread(output)
string(JSON stdout_count ERROR_VARIABLE not_json LENGTH "${output}" benchmarks)
if(not_json)
  message(FATAL_ERROR "standard output is not JSON (${not_json}):\n${output}")
endif()
foreach(name IN LISTS expected)
  if(NOT errors MATCHES "\n +[0-9]*  ${name} +[0-9]")
    message(FATAL_ERROR "no summary line for ${name} on standard error:\n${errors}")
  endif()
endforeach()
# The summary of every default benchmark fits a terminal of 100 columns.
string(REPLACE "±" "+" narrow "${errors}")  # one column, two bytes
string(REGEX MATCHALL "[^\n]*\n" lines "${narrow}")
foreach(line IN LISTS lines)
  string(LENGTH "${line}" length)
  if(length GREATER 101 AND NOT line MATCHES "\r")  # progress, rewritten in place
    message(FATAL_ERROR "a summary line wider than 100 columns:\n${line}")
  endif()
endforeach()

file(GLOB written RELATIVE "${OUT}" "${OUT}/*")
list(SORT written)
if(NOT written STREQUAL "short-run.json;summary.json")
  message(FATAL_ERROR "expected short-run.json and summary.json alone, found: ${written}")
endif()
file(READ "${OUT}/short-run.json" json)
allow_wines_cpu_spread(json)
string(JSON priority GET "${json}" context combobench_thread_priority)
string(JSON build_type GET "${json}" context combobench_build_type)
# Google Benchmark tells CPU scaling only where it can read it (not on Windows).
string(JSON scaling ERROR_VARIABLE no_scaling GET "${json}" context cpu_scaling_enabled)
# The scripts read the yardsticks from here.
string(JSON yardsticks GET "${json}" context combobench_yardsticks)
if(NOT yardsticks STREQUAL "memset,store,store_all")
  message(FATAL_ERROR "the context names the yardsticks '${yardsticks}', not memset,store,store_all")
endif()
string(JSON yardstick_byte GET "${json}" context combobench_yardstick_byte)
if(NOT yardstick_byte STREQUAL "0x5a")
  message(FATAL_ERROR "the context gives the yardsticks' byte as '${yardstick_byte}', not 0x5a")
endif()
foreach(key cpu_model logical_cpus usable_cpus caches kernel compiler build_flags commit vector_paths
            pinned_cpu)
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

# The summary file: where and how it was measured, every benchmark, and every workload's ratio
# with its uncertainty.
file(READ "${OUT}/summary.json" summary)
string(JSON summary_repetitions GET "${summary}" repetitions)
foreach(key cpu_model usable_cpus build_type commit yardsticks yardstick_byte)
  string(JSON value ERROR_VARIABLE missing GET "${summary}" context combobench_${key})
  if(missing OR value STREQUAL "" OR NOT summary_repetitions EQUAL 2)
    message(FATAL_ERROR "the summary file lacks combobench_${key} or its repetitions:\n${summary}")
  endif()
endforeach()
string(JSON rows LENGTH "${summary}" rows)
math(EXPR last "${rows} - 1")
set(summarised "")
foreach(i RANGE ${last})
  string(JSON name GET "${summary}" rows ${i} name)
  string(JSON baseline GET "${summary}" rows ${i} baseline)
  string(JSON unreliable GET "${summary}" rows ${i} unreliable)
  string(JSON reason_type TYPE "${summary}" rows ${i} unreliable_reason)
  string(JSON reason GET "${summary}" rows ${i} unreliable_reason)
  if(NOT (unreliable STREQUAL "OFF" AND reason_type STREQUAL "NULL")
     AND NOT (unreliable STREQUAL "ON" AND reason MATCHES "[a-z]"))
    message(FATAL_ERROR "${name}: unreliable ${unreliable}, for '${reason}'")
  endif()
  list(APPEND summarised "${name}")
  if(NOT baseline)
    string(JSON ratio GET "${summary}" rows ${i} vs_memset)
    string(JSON error GET "${summary}" rows ${i} vs_memset_error)
    if(NOT ratio GREATER 0 OR error STREQUAL "null")
      message(FATAL_ERROR "${name}: ratio ${ratio} ± ${error}")
    endif()
    # The rows of several threads against the store loop on every usable CPU, the others not.
    string(JSON threads GET "${summary}" rows ${i} threads)
    string(JSON all GET "${summary}" rows ${i} vs_store_all)
    string(JSON all_type TYPE "${summary}" rows ${i} vs_store_all)
    if((threads GREATER 1 AND NOT all GREATER 0) OR (threads EQUAL 1 AND NOT all_type STREQUAL "NULL"))
      message(FATAL_ERROR "${name}: ${threads} threads, ratio to the all-CPU store loop ${all}")
    endif()
  endif()
endforeach()
foreach(name IN LISTS expected)
  if(NOT name IN_LIST summarised)
    message(FATAL_ERROR "${name} missing from the summary file: ${summarised}")
  endif()
endforeach()
message(STATUS "priority: ${priority}; build: ${build_type}; CPU scaling: ${scaling}")
