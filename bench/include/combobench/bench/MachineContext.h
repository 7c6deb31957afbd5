#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "combobench/platform/Machine.h"

namespace combobench::bench {

// What a result file must say of where it was measured, as (key, value) pairs for Google
// Benchmark's context, keys prefixed "combobench_": of `machine` (ReadMachine(), or a test's),
// the CPU model, logical and usable CPUs, cache sizes and the kernel; and the compiler and its
// version. A value that is not known is "unknown". Where the system keeps no load average
// (Windows), "combobench_load_average" says so.
std::vector<std::pair<std::string, std::string>> MachineContext(const Machine& machine);

// The size of the last-level cache in bytes, as Caches() reports it; a generous 32 MiB where the
// system reports none.
std::size_t LastLevelCacheBytes();

}  // namespace combobench::bench
