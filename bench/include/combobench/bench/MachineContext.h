#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace combobench::bench {

// What a result file must say of where it was measured, as (key, value) pairs for Google
// Benchmark's context, keys prefixed "combobench_": the CPU model, logical CPUs, cache sizes (from
// /sys, or from the C library where /sys has none), the kernel, the compiler and its version.
// A value that cannot be found is "unknown".
std::vector<std::pair<std::string, std::string>> MachineContext();

// The size of the last-level cache in bytes, as the C library reads it from the processor; a
// generous 32 MiB where it cannot.
std::size_t LastLevelCacheBytes();

}  // namespace combobench::bench
