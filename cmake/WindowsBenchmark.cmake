# Google Benchmark for the Windows cross build: Debian packages none for mingw-w64, so
# scripts/windows-benchmark.sh builds it from Debian's source package into build/deps. The
# version is pinned to the Linux build's, so that both builds time alike.
set(COMBOBENCH_BENCHMARK_VERSION 1.7.1)
set(COMBOBENCH_BENCHMARK_PREFIX
    ${PROJECT_SOURCE_DIR}/build/deps/benchmark-${COMBOBENCH_BENCHMARK_VERSION}-windows-x64
    CACHE PATH "Where scripts/windows-benchmark.sh installed Google Benchmark for Windows")
find_package(benchmark ${COMBOBENCH_BENCHMARK_VERSION} EXACT CONFIG QUIET
             PATHS ${COMBOBENCH_BENCHMARK_PREFIX} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
# ORIGIN is written last: a build cut short has none.
if(NOT benchmark_FOUND OR NOT EXISTS ${COMBOBENCH_BENCHMARK_PREFIX}/ORIGIN)
  message(FATAL_ERROR "Google Benchmark ${COMBOBENCH_BENCHMARK_VERSION} for Windows is needed to "
                      "build the suite: run scripts/windows-benchmark.sh, or configure with "
                      "-DCOMBOBENCH_BUILD_BENCH=OFF.")
endif()
file(READ ${COMBOBENCH_BENCHMARK_PREFIX}/ORIGIN origin)
string(STRIP "${origin}" origin)
message(STATUS "Google Benchmark ${benchmark_VERSION} for Windows: ${origin}, "
               "in ${COMBOBENCH_BENCHMARK_PREFIX}")
