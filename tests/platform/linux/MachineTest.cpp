#include "combobench/platform/Machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combobench/platform/linux/SysfsCaches.h"

namespace combobench {
namespace {

using Kind = Cache::Kind;

// A kernel's cache folder laid out in a fresh temporary directory, removed with it.
class SysfsFolder {
 public:
  // The process id keeps test processes that run side by side apart. Two of these objects alive at
  // once in one process would share the folder, so each test or loop pass has one at a time.
  SysfsFolder()
      : root_(std::filesystem::temp_directory_path() /
              ("combobench-sysfs-" + std::to_string(getpid()))) {
    // A folder left by an earlier process with the same id could hold index entries that this test
    // did not write.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // What else the kernel keeps beside the index folders.
    std::filesystem::create_directories(root_ / "power");
    Write("uevent", "");
  }
  ~SysfsFolder() { std::filesystem::remove_all(root_); }

  // Each value ends in a newline, so an empty argument yields a file holding just the newline, not
  // a missing file.
  void Index(int number, const std::string& level, const std::string& type,
             const std::string& size) {
    const std::string index = "index" + std::to_string(number);
    std::filesystem::create_directories(root_ / index);
    Write(index + "/level", level + "\n");
    Write(index + "/type", type + "\n");
    Write(index + "/size", size + "\n");
    Write(index + "/ways_of_associativity", "12\n");
  }
  const std::filesystem::path& Path() const { return root_; }

 private:
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // anything reads it. The parent folder must exist already, as the stream creates none.
    std::ofstream(root_ / name) << text;
  }

  std::filesystem::path root_;
};

TEST(CachesFromSysfs, ReadsEachIndexInOrderOfLevelThenKind) {
  SysfsFolder folder;
  // Listed out of order, as a hybrid processor's kernel may number them.
  folder.Index(3, "3", "Unified", "32768K");
  folder.Index(0, "1", "Instruction", "32K");
  folder.Index(2, "2", "Unified", "1280K");
  folder.Index(1, "1", "Data", "48K");
  // Sizes come back in bytes, so "32768K" is 32 << 20. Within level 1, Data sorts before
  // Instruction.
  EXPECT_EQ(linux_caches::CachesFromSysfs(folder.Path()),
            (std::vector<Cache>{{1, Kind::Data, 48 << 10},
                                {1, Kind::Instruction, 32 << 10},
                                {2, Kind::Unified, 1280 << 10},
                                {3, Kind::Unified, std::size_t{32} << 20}}));
}

TEST(CachesFromSysfs, LeavesOutWhatIsNoCache) {
  struct Case {
    const char* label;
    const char* level;
    const char* type;
    const char* size;
    std::vector<Cache> expected;
  };
  // Each row becomes index1 beside a good L1 data cache in index0. The expected lists thus show
  // that an unusable entry is dropped by itself and does not cost the good one.
  const Case cases[] = {
      {"sizes in M",
       "3",
       "Unified",
       "8M",
       {{1, Kind::Data, 48 << 10}, {3, Kind::Unified, 8 << 20}}},
      {"no size", "2", "Unified", "", {{1, Kind::Data, 48 << 10}}},
      {"a size in no unit", "2", "Unified", "1024Q", {{1, Kind::Data, 48 << 10}}},
      {"an unknown type", "2", "Trace", "32K", {{1, Kind::Data, 48 << 10}}},
      {"no level", "", "Unified", "1024K", {{1, Kind::Data, 48 << 10}}},
  };
  for (const Case& c : cases) {
    SysfsFolder folder;
    folder.Index(0, "1", "Data", "48K");
    folder.Index(1, c.level, c.type, c.size);
    EXPECT_EQ(linux_caches::CachesFromSysfs(folder.Path()), c.expected) << c.label;
  }
}

TEST(CachesFromSysfs, AMissingFolderHasNoCaches) {
  EXPECT_TRUE(linux_caches::CachesFromSysfs("/nonexistent/cpu0/cache").empty());
}

TEST(Machine, CachesAreFoundOnLinux) {
  // From /sys, or from the C library where the kernel shows none: one or the other on x86.
  EXPECT_FALSE(Caches().empty());
}

TEST(Machine, OperatingSystemNamesTheKernelRelease) {
  std::string release;
  std::getline(std::ifstream("/proc/sys/kernel/osrelease"), release);
  ASSERT_FALSE(release.empty());
  // The space after the release makes it match whole, not as the start of a longer one.
  EXPECT_THAT(OperatingSystem(), ::testing::StartsWith("Linux " + release + " "));
}

TEST(Machine, LoadAverageIsThere) {
  const auto load = LoadAverage();
  ASSERT_TRUE(load.has_value());
  EXPECT_GE(*load, 0.0);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A limit on the address space (ulimit -v) is memory the process cannot have: what is available
// is at most what the limit leaves. Exits with 0 where it is.
[[noreturn]] void AvailableUnderALimit() {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t used = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)), room = 64 << 20;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = used + room;
  setrlimit(RLIMIT_AS, &limit);
  const auto available = AvailableMemory();
  std::exit(available && *available <= room ? 0 : 1);
}

TEST(AvailableMemory, IsAtMostWhatALimitOnTheAddressSpaceLeaves) {
  EXPECT_EXIT(AvailableUnderALimit(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace combobench
