# combobench_add_library(<part> SOURCES <file>... HEADERS <name>... [LINK <target>...])
#
# The library of one folder: target combobench_<part>, alias combobench::<part>. Its public
# headers are include/combobench/<part>/<name>, and that include directory is the only one it
# gives to what links it, so a folder reaches another's headers only through a dependency.
function(combobench_add_library part)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;HEADERS;LINK")
  add_library(combobench_${part} ${ARG_SOURCES})
  add_library(combobench::${part} ALIAS combobench_${part})
  list(TRANSFORM ARG_HEADERS PREPEND include/combobench/${part}/)
  target_sources(combobench_${part} PUBLIC FILE_SET HEADERS BASE_DIRS include FILES ${ARG_HEADERS})
  target_link_libraries(combobench_${part} PUBLIC ${ARG_LINK})
  # The headers are C++20: a project that links the installed target gets the standard with it.
  target_compile_features(combobench_${part} PUBLIC cxx_std_20)
endfunction()
