#include "combobench/bench/MachineContext.h"

#include <unistd.h>

#include <string>

namespace combobench::bench {
namespace {

// "L1d 48 KiB, L1i 32 KiB, L2 1024 KiB, L3 32768 KiB".
std::string CacheText(const std::vector<Cache>& caches) {
  std::string text;
  for (const Cache& cache : caches) {
    if (!text.empty()) text += ", ";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "L" + std::to_string(...).
    text += 'L';
    text += std::to_string(cache.level);
    if (cache.kind == Cache::Kind::Data) text += "d";
    if (cache.kind == Cache::Kind::Instruction) text += "i";
    text += ' ';
    text += std::to_string(cache.bytes / 1024);
    text += " KiB";
  }
  return text;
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

std::string OrUnknown(const std::string& text) { return text.empty() ? "unknown" : text; }

}  // namespace

std::size_t LastLevelCacheBytes() {
  for (int level : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE})
    if (const long size = sysconf(level); size > 0) return static_cast<std::size_t>(size);
  return std::size_t{32} << 20;
}

std::vector<std::pair<std::string, std::string>> MachineContext(const Machine& machine) {
  return {{"combobench_cpu_model", OrUnknown(machine.cpu_model)},
          {"combobench_logical_cpus", std::to_string(machine.logical_processors)},
          {"combobench_usable_cpus", std::to_string(machine.usable_processors)},
          {"combobench_caches", OrUnknown(CacheText(machine.caches))},
          {"combobench_kernel", OrUnknown(machine.operating_system)},
          {"combobench_compiler", Compiler()}};
}

}  // namespace combobench::bench
