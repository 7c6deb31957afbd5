#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace combobench {

// One cache of the first logical processor.
struct Cache {
  enum class Kind { Data, Instruction, Unified };

  int level = 1;  // 1 for L1, 2 for L2, ...
  Kind kind = Kind::Unified;
  std::size_t bytes = 0;

  friend bool operator==(const Cache&, const Cache&) = default;
};

// The processor's model as the system names it, such as "AMD EPYC 9654 96-Core Processor",
// without surrounding spaces; empty where the system names none.
std::string CpuModel();

// The caches of the first logical processor as the system reports them, ordered by level, then
// data, instruction, unified; empty where it reports none (Wine on a machine whose kernel shows no
// caches). Linux: /sys, or the C library's reading of the processor where /sys has none (some
// virtual machines). Windows: GetLogicalProcessorInformationEx.
std::vector<Cache> Caches();

// The operating system's name and version: "Linux 6.1.0-18-amd64 x86_64" (the kernel's release and
// the machine), "Windows 10.0.19045" (major, minor and build, which the system does not round
// down for programs without a manifest), followed by " (Wine 8.0)" where Wine runs the program.
// Empty where the system says nothing.
std::string OperatingSystem();

// The system's load average over the last minute; none where the system keeps none (Windows).
std::optional<double> LoadAverage();

// The bytes of memory the system could give this process now without swapping (Linux:
// MemAvailable of /proc/meminfo, at most what a limit on its address space leaves it; Windows:
// the available physical memory); none where it says nothing.
std::optional<std::uint64_t> AvailableMemory();

// What a result file records of the machine: read once by ReadMachine(), or made up by a test.
struct Machine {
  std::string cpu_model;       // empty: unknown
  int logical_processors = 1;  // online in the machine
  int usable_processors = 1;   // in this process's affinity mask
  std::vector<Cache> caches;   // empty: unknown
  std::string operating_system;
  bool keeps_load_average = false;  // whether LoadAverage() has a figure here (not on Windows)
};

// The machine this process runs on, from the probes above.
Machine ReadMachine();

}  // namespace combobench
