#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace combobench::bench {

// What the machine says of itself; a fact that cannot be found is "unknown" (0 for a count).
struct MachineFacts {
  std::string cpu_model;
  int logical_cpus = 0;  // online
  int usable_cpus = 0;   // of which this process may run on (its affinity)
  std::string caches;    // from /sys, or from the C library where /sys has none
  std::string kernel;
  std::string compiler;  // and its version
};

// Reads the facts of the machine this process runs on.
MachineFacts ProbeMachine();

// What a result file must say of where it was measured, as (key, value) pairs for Google
// Benchmark's context, keys prefixed "combobench_": the CPU model, logical and usable CPUs,
// cache sizes, the kernel, the compiler and its version, as `facts` has them.
std::vector<std::pair<std::string, std::string>> MachineContext(const MachineFacts& facts);

// The size of the last-level cache in bytes, as the C library reads it from the processor; a
// generous 32 MiB where it cannot.
std::size_t LastLevelCacheBytes();

}  // namespace combobench::bench
