#include "combobench/bench/MachineContext.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "combobench/platform/Processors.h"

namespace combobench::bench {
namespace {

std::string FirstLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.starts_with("model name"))
      if (const auto colon = line.find(':'); colon != std::string::npos)
        return line.substr(line.find_first_not_of(" \t", colon + 1));
  return "unknown";
}

std::string Kib(long bytes) { return std::to_string(bytes / 1024) + " KiB"; }

// "L1d 48K, L1i 32K, L2 1024K, L3 32768K" as the kernel names them; the C library's own reading
// of the processor where the kernel shows no caches (as on some virtual machines).
std::string Caches() {
  std::map<std::string, std::string> caches;  // ordered by "L<level><kind>"
  std::error_code error;
  for (const auto& index :
       std::filesystem::directory_iterator("/sys/devices/system/cpu/cpu0/cache", error)) {
    if (!index.path().filename().string().starts_with("index")) continue;
    const std::string type = FirstLine(index.path() / "type");
    const std::string kind = type == "Data" ? "d" : type == "Instruction" ? "i" : "";
    std::string name = "L";
    name += FirstLine(index.path() / "level");
    name += kind;
    caches[name] = FirstLine(index.path() / "size");
  }
  if (caches.empty()) {
    const std::pair<const char*, int> levels[] = {{"L1d", _SC_LEVEL1_DCACHE_SIZE},
                                                  {"L1i", _SC_LEVEL1_ICACHE_SIZE},
                                                  {"L2", _SC_LEVEL2_CACHE_SIZE},
                                                  {"L3", _SC_LEVEL3_CACHE_SIZE}};
    for (const auto& [name, key] : levels)
      if (const long size = sysconf(key); size > 0) caches[name] = Kib(size);
  }
  if (caches.empty()) return "unknown";
  std::string text;
  for (const auto& [name, size] : caches) {
    if (!text.empty()) text += ", ";
    text += name + " " + size;
  }
  return text;
}

std::string Kernel() {
  utsname name{};
  if (uname(&name) != 0) return "unknown";
  return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

std::string Compiler() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#elif defined(_MSC_VER)
  return "MSVC " + std::to_string(_MSC_FULL_VER);
#else
  return "unknown";
#endif
}

}  // namespace

std::size_t LastLevelCacheBytes() {
  for (int level : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE})
    if (const long size = sysconf(level); size > 0) return static_cast<std::size_t>(size);
  return std::size_t{32} << 20;
}

MachineFacts ProbeMachine() {
  return {CpuModel(),         static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)),
          UsableProcessors(), Caches(),
          Kernel(),           Compiler()};
}

std::vector<std::pair<std::string, std::string>> MachineContext(const MachineFacts& facts) {
  return {{"combobench_cpu_model", facts.cpu_model},
          {"combobench_logical_cpus", std::to_string(facts.logical_cpus)},
          {"combobench_usable_cpus", std::to_string(facts.usable_cpus)},
          {"combobench_caches", facts.caches},
          {"combobench_kernel", facts.kernel},
          {"combobench_compiler", facts.compiler}};
}

}  // namespace combobench::bench
