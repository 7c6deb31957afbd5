/*
 * Feeds hand-built record buffers to the parser that lists the caches of processor 0, then
 * compares the machine queries with what the registry holds. Records appends variable-sized
 * entries one after another, and the parser must walk them by their own sizes, pick those whose
 * mask covers processor 0 of group 0, and sort the result by level and kind. The registry tests
 * skip themselves where the value cannot be read.
 */
#include "combobench/platform/Machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "combobench/platform/windows/CacheRecords.h"

namespace combobench {
namespace {

using Kind = Cache::Kind;

// A buffer of records as GetLogicalProcessorInformationEx fills it.
class Records {
 public:
  // A cache record listing the given (group, mask) pairs; more than one sets the group count, as
  // Windows 11 does for a cache shared across groups.
  Records& Add(BYTE level, PROCESSOR_CACHE_TYPE type, DWORD bytes,
               std::vector<std::pair<WORD, KAFFINITY>> groups) {
    // Bytes in a record ahead of its first group mask. The struct declares room for a fixed part,
    // while a record here may list several groups, so its real size is this offset plus one
    // GROUP_AFFINITY per group: two groups add two.
    const std::size_t masks = offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Cache) +
                              offsetof(CACHE_RELATIONSHIP, GroupMask);
    const std::size_t size = masks + groups.size() * sizeof(GROUP_AFFINITY);
    SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX record{};
    record.Relationship = RelationCache;
    // A reader gets from one record to the next by this size, so it must count all the masks.
    record.Size = static_cast<DWORD>(size);
    record.Cache.Level = level;
    record.Cache.Associativity = 8;
    record.Cache.LineSize = 64;
    record.Cache.CacheSize = bytes;
    record.Cache.Type = type;
    // A single group is recorded as count 0, and the reader must still take its one mask.
    const WORD count = static_cast<WORD>(groups.size() > 1 ? groups.size() : 0);
    std::memcpy(&record.Cache.Reserved[sizeof record.Cache.Reserved - sizeof count], &count,
                sizeof count);
    std::vector<std::byte> bytes_of(size);
    // Copies the fixed fields alone; the masks are placed behind them one by one below, as the
    // struct has no room for a longer list.
    std::memcpy(bytes_of.data(), &record, masks);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      GROUP_AFFINITY affinity{};
      affinity.Group = groups[g].first;
      affinity.Mask = groups[g].second;
      std::memcpy(bytes_of.data() + masks + g * sizeof affinity, &affinity, sizeof affinity);
    }
    buffer_.insert(buffer_.end(), bytes_of.begin(), bytes_of.end());
    return *this;
  }
  // A record of another relation, of its own size.
  Records& Other(LOGICAL_PROCESSOR_RELATIONSHIP relationship, DWORD size) {
    // The rest of the record stays zero. The size must at least cover the two header fields
    // written here.
    std::vector<std::byte> record(size);
    std::memcpy(record.data(), &relationship, sizeof relationship);
    std::memcpy(record.data() + offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Size), &size,
                sizeof size);
    buffer_.insert(buffer_.end(), record.begin(), record.end());
    return *this;
  }
  // A view into the buffer: adding another record may move the bytes, so take it after the last
  // one and keep the Records object alive.
  std::span<const std::byte> Bytes() const { return buffer_; }

 private:
  std::vector<std::byte> buffer_;
};

TEST(CachesOfFirstProcessor, TakesProcessorZerosCachesInOrder) {
  // Two cores of a hybrid processor, whose second core has a larger L2; a shared L3 first, as
  // Windows lists them in no promised order; and a trace cache, which holds no data.
  Records records;
  records.Add(3, CacheUnified, 32 << 20, {{0, 0b11}})
      .Add(2, CacheUnified, 2 << 20, {{0, 0b10}})
      .Add(1, CacheData, 48 << 10, {{0, 0b10}})
      .Add(1, CacheInstruction, 32 << 10, {{0, 0b01}})
      .Add(1, CacheTrace, 12 << 10, {{0, 0b01}})
      .Add(2, CacheUnified, 1280 << 10, {{0, 0b01}})
      .Add(1, CacheData, 48 << 10, {{0, 0b01}});
  // Bit 0 of a mask stands for processor 0, so 0b01 and 0b11 count and 0b10 does not. That drops
  // the 2 MiB L2 and one of the two L1 data caches, and keeps the L2 of 1280 KiB.
  EXPECT_EQ(windows_caches::CachesOfFirstProcessor(records.Bytes()),
            (std::vector<Cache>{{1, Kind::Data, 48 << 10},
                                {1, Kind::Instruction, 32 << 10},
                                {2, Kind::Unified, 1280 << 10},
                                {3, Kind::Unified, 32 << 20}}));
}

TEST(CachesOfFirstProcessor, FindsProcessorZeroInAnyGroupOfARecord) {
  Records records;
  records.Add(1, CacheData, 48 << 10, {{1, 0b01}})
      .Add(3, CacheUnified, 64 << 20, {{1, 0b11}, {0, 0b11}})
      .Add(2, CacheUnified, 1 << 20, {{1, 0b01}, {0, 0b10}});
  // The L1 lies in group 1 alone. The L2 does list group 0, but with bit 1, which is another
  // processor. The L3 has bit 0 of group 0 in its second mask, so a reader that looked at the
  // first mask alone would miss it.
  EXPECT_EQ(windows_caches::CachesOfFirstProcessor(records.Bytes()),
            (std::vector<Cache>{{3, Kind::Unified, 64 << 20}}));
}

TEST(CachesOfFirstProcessor, StepsOverOtherRecordsByTheirOwnSize) {
  Records records;
  records.Other(RelationProcessorCore, 48)
      .Add(1, CacheData, 32 << 10, {{0, 0b01}})
      .Other(RelationNumaNode, 80)
      .Add(2, CacheUnified, 512 << 10, {{0, 0b01}});
  EXPECT_EQ(windows_caches::CachesOfFirstProcessor(records.Bytes()),
            (std::vector<Cache>{{1, Kind::Data, 32 << 10}, {2, Kind::Unified, 512 << 10}}));
}

TEST(CachesOfFirstProcessor, StopsAtARecordThatRunsPastTheBuffer) {
  Records records;
  records.Add(1, CacheData, 32 << 10, {{0, 0b01}}).Add(2, CacheUnified, 512 << 10, {{0, 0b01}});
  const auto bytes = records.Bytes();
  // One byte short, the second record claims more than is left and must be dropped, while the
  // complete first one still counts.
  EXPECT_EQ(windows_caches::CachesOfFirstProcessor(bytes.first(bytes.size() - 1)),
            (std::vector<Cache>{{1, Kind::Data, 32 << 10}}));
  EXPECT_TRUE(windows_caches::CachesOfFirstProcessor({}).empty());
}

// Returns a text value from the local machine's registry without the spaces around it, or an empty
// string when it is missing, is no string or does not fit the buffer.
std::string RegistryString(const char* key, const char* value) {
  char text[256] = {};
  DWORD size = sizeof text;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return {};
  std::string result(text);
  // For a text of nothing but spaces this erases everything; the next search then finds nothing,
  // and its npos + 1 wraps to 0, which is a valid position in the empty string.
  result.erase(0, result.find_first_not_of(' '));
  result.erase(result.find_last_not_of(' ') + 1);
  return result;
}

TEST(Machine, CpuModelIsTheNameWindowsRecords) {
  const std::string recorded =
      RegistryString(R"(HARDWARE\DESCRIPTION\System\CentralProcessor\0)", "ProcessorNameString");
  if (recorded.empty()) GTEST_SKIP() << "the registry names no processor";
  EXPECT_EQ(CpuModel(), recorded);
}

TEST(Machine, OperatingSystemHasTheBuildWindowsRecords) {
  std::smatch match;
  // Kept in a variable because the match results point into it and are read further down.
  const std::string system = OperatingSystem();
  ASSERT_TRUE(std::regex_match(system, match,
                               std::regex(R"(Windows (\d+)\.(\d+)\.(\d+)( \(Wine [^)]+\))?)")))
      << system;
  const std::string build =
      RegistryString(R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)", "CurrentBuildNumber");
  if (build.empty()) GTEST_SKIP() << "the registry records no build";
  // The third group is the build: "Windows 10.0.19045" gives "19045".
  EXPECT_EQ(match[3].str(), build);
}

TEST(Machine, WindowsKeepsNoLoadAverage) { EXPECT_FALSE(LoadAverage().has_value()); }

}  // namespace
}  // namespace combobench
