/*
 * Answers questions about the machine: its processor, caches, operating system and free memory. A
 * query that fails yields an empty string, list or optional instead of an exception, so callers
 * must allow for missing values. Caches() fetches the raw records from Windows and hands them to
 * CachesOfFirstProcessor, which makes no system call itself and can therefore run on prepared
 * bytes.
 */
#include "combobench/platform/Machine.h"

#include <intrin.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "combobench/platform/windows/CacheRecords.h"

namespace combobench {
namespace {

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  // Text of spaces alone has no first character to keep; without this return, substr would throw
  // on npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The caller must have checked that sizeof(T) bytes exist at `offset`; nothing is checked here.
template <typename T>
T Read(std::span<const std::byte> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// RtlGetVersion, which tells the truth where GetVersionEx tells a program without a manifest
// that it runs on Windows 8.
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
// Exported by Wine's ntdll alone.
using WineGetVersionFunction = const char*(CDECL*)();

// Null when the module or the export is missing, so test the result before calling it.
// GetModuleHandleW adds no reference, hence nothing to free.
template <typename Function>
Function NtdllFunction(const char* name) {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

}  // namespace

namespace windows_caches {

std::vector<Cache> CachesOfFirstProcessor(std::span<const std::byte> records) {
  // Read field by field from the documented layout: the buffer gives no alignment to rely on.
  constexpr std::size_t cache = offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Cache);
  constexpr std::size_t masks = cache + offsetof(CACHE_RELATIONSHIP, GroupMask);
  // The last word before the masks counts them where Windows lists several groups (Windows 11);
  // before that it was reserved, and zero.
  constexpr std::size_t group_count = masks - sizeof(WORD);
  std::vector<Cache> caches;
  // `offset` never passes the end, because each size is checked against what remains; the unsigned
  // subtraction cannot wrap.
  for (std::size_t offset = 0; records.size() - offset >= cache;) {
    const auto record = records.subspan(offset);
    const auto size = Read<DWORD>(record, offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Size));
    // The lower bound also guarantees progress: a size of zero would loop forever.
    if (size < cache || size > record.size()) break;  // not a record: nothing after it can be read
    offset += size;
    if (Read<LOGICAL_PROCESSOR_RELATIONSHIP>(record, 0) != RelationCache ||
        size < masks + sizeof(GROUP_AFFINITY))
      continue;
    const auto type =
        Read<PROCESSOR_CACHE_TYPE>(record, cache + offsetof(CACHE_RELATIONSHIP, Type));
    if (type != CacheData && type != CacheInstruction && type != CacheUnified) continue;
    // A count of 0 becomes 1, and a count of 5 in a record with room for two masks becomes 2, so
    // the loop stays inside the record.
    const std::size_t groups = std::clamp<std::size_t>(Read<WORD>(record, group_count), 1,
                                                       (size - masks) / sizeof(GROUP_AFFINITY));
    bool first_processor = false;
    for (std::size_t g = 0; g < groups; ++g) {
      const auto mask = Read<GROUP_AFFINITY>(record, masks + g * sizeof(GROUP_AFFINITY));
      // Processor 0 is bit 0 of group 0: mask 0b0011 includes it, 0b1100 does not.
      first_processor = first_processor || (mask.Group == 0 && (mask.Mask & 1) != 0);
    }
    if (!first_processor) continue;
    caches.push_back(
        {.level = Read<BYTE>(record, cache + offsetof(CACHE_RELATIONSHIP, Level)),
         .kind = type == CacheData          ? Cache::Kind::Data
                 : type == CacheInstruction ? Cache::Kind::Instruction
                                            : Cache::Kind::Unified,
         .bytes = Read<DWORD>(record, cache + offsetof(CACHE_RELATIONSHIP, CacheSize))});
  }
  std::ranges::sort(caches, {}, [](const Cache& c) { return std::pair(c.level, c.kind); });
  return caches;
}

}  // namespace windows_caches

std::string CpuModel() {
  // The brand string, 48 characters in three leaves of four registers, padded with spaces or NULs.
  std::array<int, 4> registers{};
  __cpuid(registers.data(), 0x80000000);
  // Compared as unsigned, since extended leaf numbers have the top bit set and are negative as
  // int.
  if (static_cast<unsigned>(registers[0]) < 0x80000004) return {};
  std::string brand;
  for (int leaf = 0x80000002; leaf <= static_cast<int>(0x80000004); ++leaf) {
    __cpuid(registers.data(), leaf);
    brand.append(reinterpret_cast<const char*>(registers.data()), sizeof registers);
  }
  // Cuts at the first NUL; c_str() supplies one when all 48 characters are used.
  brand.resize(std::strlen(brand.c_str()));
  return Trimmed(std::move(brand));
}

std::vector<Cache> Caches() {
  DWORD bytes = 0;
  // Asking without a buffer should fail and report the size needed; another outcome leaves nothing
  // to fetch.
  if (GetLogicalProcessorInformationEx(RelationCache, nullptr, &bytes) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return {};
  std::vector<std::byte> records(bytes);
  if (!GetLogicalProcessorInformationEx(
          RelationCache, reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(records.data()),
          &bytes))
    return {};
  // The second call reports the bytes really written; zeros after them must not be parsed as
  // records.
  records.resize(bytes);
  return windows_caches::CachesOfFirstProcessor(records);
}

std::string OperatingSystem() {
  const auto rtl_get_version = NtdllFunction<RtlGetVersionFunction>("RtlGetVersion");
  OSVERSIONINFOW version{};
  // The size tells the call which structure it is given, so it must be set first.
  version.dwOSVersionInfoSize = sizeof version;
  if (rtl_get_version == nullptr || rtl_get_version(&version) != 0) return {};
  std::string text = "Windows " + std::to_string(version.dwMajorVersion) + "." +
                     std::to_string(version.dwMinorVersion) + "." +
                     std::to_string(version.dwBuildNumber);
  // Looked up at run time, because a static import would keep the program from starting on real
  // Windows.
  if (const auto wine_get_version = NtdllFunction<WineGetVersionFunction>("wine_get_version"))
    text += " (Wine " + std::string(wine_get_version()) + ")";
  return text;
}

// Windows has no counterpart to the Unix load average.
std::optional<double> LoadAverage() { return std::nullopt; }

std::optional<std::uint64_t> AvailableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status) == 0) return std::nullopt;
  // Physical memory that is free now, without the page file.
  return status.ullAvailPhys;
}

}  // namespace combobench
