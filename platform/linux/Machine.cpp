/*
 * Answers the machine probes from the text files Linux keeps under /proc and /sys, and from C
 * library calls for the rest. The probes share no state and read their sources afresh on each
 * call, so their order does not matter. A source that is missing or unreadable shows in the value
 * returned, as an empty string, an empty list or nullopt.
 */
#include "combobench/platform/Machine.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "combobench/platform/linux/SysfsCaches.h"

namespace combobench {
namespace {

// A file that cannot be opened gives an empty string, which CachesFromSysfs then reads as level 0,
// size 0 or an unknown type.
std::string FirstLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The pair compares levels first, then kinds by their order of declaration in Cache::Kind, so
// reordering that enum reorders the result.
void Sort(std::vector<Cache>& caches) {
  std::ranges::sort(caches, {}, [](const Cache& c) { return std::pair(c.level, c.kind); });
}

// "48K" as the kernel writes sizes; 0 where the text is no size.
std::size_t SizeBytes(const std::string& text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  // The rest must be exactly one known unit: "48K" gives 48 << 10 = 49152, while "48KB" gives 0.
  const std::string unit(end);
  if (unit.empty()) return value;
  if (unit == "K") return value << 10;
  if (unit == "M") return value << 20;
  if (unit == "G") return value << 30;
  return 0;
}

}  // namespace

namespace linux_caches {

std::vector<Cache> CachesFromSysfs(const std::filesystem::path& directory) {
  std::vector<Cache> caches;
  std::error_code error;
  // With the error code, a missing directory yields an end iterator instead of throwing, and the
  // loop does not run.
  for (const auto& index : std::filesystem::directory_iterator(directory, error)) {
    const std::string type = FirstLine(index.path() / "type");
    const int level = std::atoi(FirstLine(index.path() / "level").c_str());
    const std::size_t bytes = SizeBytes(FirstLine(index.path() / "size"));
    if (level < 1 || bytes == 0) continue;
    if (type == "Data") {
      caches.push_back({level, Cache::Kind::Data, bytes});
    } else if (type == "Instruction") {
      caches.push_back({level, Cache::Kind::Instruction, bytes});
    } else if (type == "Unified") {
      caches.push_back({level, Cache::Kind::Unified, bytes});
    }
  }
  // Directory iteration promises no order.
  Sort(caches);
  return caches;
}

}  // namespace linux_caches

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    // The first such line with a colon decides; later processors' lines are not read.
    if (!line.starts_with("model name")) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const auto first = line.find_first_not_of(" \t", colon + 1);
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
  }
  return {};
}

std::vector<Cache> Caches() {
  auto caches = linux_caches::CachesFromSysfs("/sys/devices/system/cpu/cpu0/cache");
  if (!caches.empty()) return caches;
  // Some virtual machines' kernels show no caches; the C library asks the processor.
  const std::pair<Cache, int> levels[] = {{{1, Cache::Kind::Data}, _SC_LEVEL1_DCACHE_SIZE},
                                          {{1, Cache::Kind::Instruction}, _SC_LEVEL1_ICACHE_SIZE},
                                          {{2, Cache::Kind::Unified}, _SC_LEVEL2_CACHE_SIZE},
                                          {{3, Cache::Kind::Unified}, _SC_LEVEL3_CACHE_SIZE},
                                          {{4, Cache::Kind::Unified}, _SC_LEVEL4_CACHE_SIZE}};
  // Each entry is a copy, so filling in its size leaves the table alone. The table is already in
  // the promised order and needs no sort.
  for (auto [cache, key] : levels) {
    if (const long bytes = sysconf(key); bytes > 0) {
      cache.bytes = static_cast<std::size_t>(bytes);
      caches.push_back(cache);
    }
  }
  return caches;
}

std::string OperatingSystem() {
  utsname name{};
  if (uname(&name) != 0) return {};
  return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

std::optional<double> LoadAverage() {
  double load[1];
  if (getloadavg(load, 1) != 1) return std::nullopt;
  return load[0];
}

std::optional<std::uint64_t> AvailableMemory() {
  std::optional<std::uint64_t> available;
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (!available && std::getline(meminfo, line))
    if (line.starts_with("MemAvailable:"))
      available = std::strtoull(line.c_str() + 13, nullptr, 10) * 1024;  // in kB there
  // A limit on the process's address space (ulimit -v) leaves it what the limit has not taken.
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return available;
  std::uint64_t pages = 0;
  // The first number is the process's total virtual size in pages; it stays 0 if it cannot be
  // read.
  std::ifstream("/proc/self/statm") >> pages;
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // The comparison keeps the unsigned subtraction from wrapping round when use exceeds the limit.
  // A 4 GiB limit with 1 GiB used leaves 3 GiB, which is the answer even if 8 GiB are available.
  const std::uint64_t left = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
  return available ? std::min(*available, left) : left;
}

}  // namespace combobench
