cmake_minimum_required(VERSION 3.25)
# Reads every #include of the sources under SOURCE_DIR and fails where a folder includes a header
# of a folder it may not depend on, or a toolkit outside its backend folder. The build already
# gives each target only its own and its dependencies' include directories; this catches what a
# dependency added for one file would let every other file reach.

# Folder (most specific first) and the combobench/<part>/ headers it may include.
set(rules
  "bench/strategies|strategies,combinations,enumeration,common"
  "enumeration|enumeration"
  "common|common"
  "combinations|combinations,common"
  "examples|combinations"
  "platform/ui|ui,platform"
  "platform|platform,common"
  "timedrun|timedrun,platform"
  "app|app,timedrun,enumeration,platform,ui"
  "bench|bench,combinations,enumeration,strategies,common,platform"
  "tests|app,bench,combinations,common,enumeration,platform,strategies,timedrun,ui")
# Toolkits and system interfaces, and the only folders that may include them.
set(toolkits
  "<Q[A-Za-z]*>@platform/ui/qt/,tests/app/"
  # The operating systems' own interfaces: only the platform's files for each system (and their
  # tests) reach them, so that the rest builds for both. The library, which may not depend on the
  # platform, asks Linux for its cache sizes in one file, behind __linux__.
  "<(unistd|fcntl|signal|pthread|sched|dlfcn|termios|poll|dirent|pwd|grp|spawn|sys/[a-z_]+)\\.h>@common/linux/,platform/linux/,tests/common/linux/,tests/platform/linux/,tests/bench/linux/,tests/enumeration/TupleEnumeratorTest.cpp,tests/platform/windows/TerminalTest.cpp,combinations/Streaming.cpp"
  "<(windows|commctrl|io|process|direct|conio|shellapi|shlobj|win[a-z0-9]+|[a-z]+api)\\.h>@common/windows/,platform/windows/,platform/ui/win32/,tests/common/windows/,tests/platform/windows/,tests/bench/windows/"
  "<benchmark/benchmark\\.h>@bench/,tests/bench/")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(FILTER sources EXCLUDE REGEX "^(build|\\.git)/")
set(violations "")
foreach(source IN LISTS sources)
  set(allowed "")
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 folder)
    if(source MATCHES "^${folder}/")
      list(GET parts 1 allowed)
      string(REPLACE "," ";" allowed "${allowed}")
      break()
    endif()
  endforeach()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include ")
  foreach(line IN LISTS includes)
    if(line MATCHES "^#include \"combobench/([a-z_]+)/")
      if(NOT CMAKE_MATCH_1 IN_LIST allowed)
        list(APPEND violations "${source}: ${line} (may include: ${allowed})")
      endif()
    elseif(line MATCHES "^#include \"([^\"]*)\"")
      # A private header of the file's own folder, or the tests' support.
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "/" AND NOT header MATCHES "^support/[A-Za-z]+\\.h$")
        list(APPEND violations "${source}: ${line} (reaches another folder)")
      endif()
    endif()
    foreach(toolkit IN LISTS toolkits)
      string(REPLACE "@" ";" parts "${toolkit}")
      list(GET parts 0 pattern)
      list(GET parts 1 folders)
      string(REPLACE "," ";" folders "${folders}")
      if(line MATCHES "^#include ${pattern}")
        set(inside FALSE)
        foreach(folder IN LISTS folders)
          if(source MATCHES "^${folder}")
            set(inside TRUE)
          endif()
        endforeach()
        if(NOT inside)
          string(REPLACE ";" ", " where "${folders}")
          list(APPEND violations "${source}: ${line} (only in ${where})")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH sources count)
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "includes across the layering:\n  ${text}")
endif()
message(STATUS "${count} files keep to the layering")
