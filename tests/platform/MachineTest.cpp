#include "combobench/platform/Machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "combobench/platform/Processors.h"

namespace combobench {
namespace {

// What any machine's caches look like: levels from 1, sizes in whole KiB, one cache of each
// level and kind, in the order Caches() promises, and no data cache larger than the next level's.
void ExpectPlausible(const std::vector<Cache>& caches) {
  std::set<std::pair<int, Cache::Kind>> seen;
  for (const Cache& cache : caches) {
    EXPECT_GE(cache.level, 1);
    EXPECT_LE(cache.level, 4);
    EXPECT_GT(cache.bytes, 0u);
    EXPECT_EQ(cache.bytes % 1024, 0u) << "L" << cache.level << " of " << cache.bytes << " bytes";
    EXPECT_TRUE(seen.emplace(cache.level, cache.kind).second) << "L" << cache.level << " twice";
  }
  EXPECT_TRUE(std::ranges::is_sorted(caches, {},
                                     [](const Cache& c) { return std::pair(c.level, c.kind); }));
  std::size_t below = 0;
  for (const Cache& cache : caches) {
    if (cache.kind == Cache::Kind::Instruction) continue;
    EXPECT_GE(cache.bytes, below) << "L" << cache.level << " is smaller than the level below";
    below = std::max(below, cache.bytes);
  }
}

TEST(Machine, CachesOfThisMachineArePlausible) {
  const auto caches = Caches();
  if (caches.empty()) GTEST_SKIP() << "the system reports no caches here";
  ExpectPlausible(caches);
  EXPECT_EQ(caches.front().level, 1);
}

TEST(Machine, CpuModelIsPrintableText) {
  const std::string model = CpuModel();
  ASSERT_FALSE(model.empty());
  EXPECT_TRUE(std::ranges::all_of(model, [](char c) { return c >= 0x20 && c < 0x7f; })) << model;
  EXPECT_NE(model.front(), ' ') << model;
  EXPECT_NE(model.back(), ' ') << model;
}

TEST(Machine, UsableProcessorsAreAmongTheLogicalOnes) {
  EXPECT_GE(UsableProcessors(), 1);
  EXPECT_LE(UsableProcessors(), LogicalProcessors());
}

}  // namespace
}  // namespace combobench
