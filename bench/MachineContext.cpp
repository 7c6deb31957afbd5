#include "combobench/bench/MachineContext.h"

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
  const auto caches = Caches();  // by level: the last is the last level's
  if (caches.empty()) return std::size_t{32} << 20;
  return caches.back().bytes;
}

std::vector<std::pair<std::string, std::string>> MachineContext(const Machine& machine) {
  std::vector<std::pair<std::string, std::string>> context = {
      {"combobench_cpu_model", OrUnknown(machine.cpu_model)},
      {"combobench_logical_cpus", std::to_string(machine.logical_processors)},
      {"combobench_usable_cpus", std::to_string(machine.usable_processors)},
      {"combobench_caches", OrUnknown(CacheText(machine.caches))},
      {"combobench_kernel", OrUnknown(machine.operating_system)},
      {"combobench_compiler", Compiler()}};
  // Said rather than left out, so that a reader does not take the missing figure for an idle
  // machine; where there is one, the summary gives it from the start and end of the run.
  if (!machine.keeps_load_average)
    context.emplace_back("combobench_load_average", "not available: the system keeps none");
  return context;
}

}  // namespace combobench::bench
