/*
 * Runs several ways of building the mask and tuple lists against one pair of reference lists,
 * which the suite builds once and its tests only read. Whole-list tests run each strategy twice
 * over a refilled buffer. Others check the arithmetic that splits a list in two: where a prefix
 * begins, and that a range stays on its side of the split. The last tests cover the choice and
 * refusal of vector paths.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enumeration/GosperMasks.h"
#include "enumeration/MaskEnumerator.h"
#include "enumeration/PairTableMasks.h"
#include "enumeration/PairTableTuples.h"
#include "enumeration/TupleEnumerator.h"
#include "enumeration/TwoThreadStrategies.h"
#include "tests/support/Environment.h"

namespace combobench {
namespace {

// Bits above 32 are set, so no valid mask equals it and an unwritten entry shows.
constexpr std::uint64_t Garbage = 0xDEADBEEFDEADBEEFu;

// The window's enumerators, checked against their known entries elsewhere, are the reference.
class StrategiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    masks = std::make_unique<TDataList>();
    EnumAllValues(*masks);
    EnumAllTuples();
    // EnumAllTuples writes into the global Combinations; the copy keeps the reference apart from
    // it.
    tuples = std::make_unique<TCombinationList>(Combinations);
  }
  static void TearDownTestSuite() {
    masks.reset();
    tuples.reset();
  }

  // Portable comes first; AVX2 is added only where supported, so a machine without it tests fewer
  // strategies.
  static std::vector<VectorPath> Paths() {
    std::vector<VectorPath> paths = {VectorPath::Portable};
    if (Supported(VectorPath::Avx2)) paths.push_back(VectorPath::Avx2);
    return paths;
  }

  static std::unique_ptr<TDataList> masks;
  static std::unique_ptr<TCombinationList> tuples;
};
std::unique_ptr<TDataList> StrategiesTest::masks;
std::unique_ptr<TCombinationList> StrategiesTest::tuples;

TEST_F(StrategiesTest, EveryMaskStrategyWritesTheReferenceList) {
  HelperThread helper;
  std::vector<std::pair<std::string, std::function<void(TDataList&)>>> strategies = {
      {"gosper", [](TDataList& list) { GosperMasks(list); }}};
  for (VectorPath path : Paths()) {
    strategies.push_back({std::string("pair-table ") + Name(path),
                          [path](TDataList& list) { PairTableMasks(list, path); }});
    // path is captured by value because the call comes after this loop has ended; helper is
    // captured by reference and outlives the strategies.
    strategies.push_back(
        {std::string("two threads ") + Name(path),
         [path, &helper](TDataList& list) { TwoThreadMasks(list, helper, path); }});
  }
  auto list = std::make_unique<TDataList>();
  for (const auto& [name, strategy] : strategies) {
    for (int pass = 0; pass < 2; ++pass) {  // the helper thread serves more than one pass
      list->fill(Garbage);
      strategy(*list);
      EXPECT_TRUE(*list == *masks) << name << ", pass " << pass;
    }
  }
}

TEST_F(StrategiesTest, EveryTupleStrategyWritesTheReferenceList) {
  HelperThread helper;
  auto list = std::make_unique<TCombinationList>();
  for (VectorPath path : Paths()) {
    const std::pair<std::string, std::function<void()>> strategies[] = {
        {"pair-table", [&] { PairTableTuples(*list, path); }},
        {"two threads", [&] { TwoThreadTuples(*list, helper, path); }},
    };
    for (const auto& [name, strategy] : strategies) {
      for (int pass = 0; pass < 2; ++pass) {
        // 0xEE is 238, above the largest number a record holds, 33, so an unwritten byte cannot
        // pass for a right one.
        list->fill({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
        strategy();
        EXPECT_TRUE(*list == *tuples) << name << " " << Name(path) << ", pass " << pass;
      }
    }
  }
}

TEST_F(StrategiesTest, SplitPointsStandWhereTheirPrefixesBegin) {
  // Every outer-loop boundary, not only the one in use.
  for (int x6 = 5; x6 <= 32; ++x6)
    for (int x5 = 4; x5 < x6; ++x5) {
      // MaskIndex gives the position of the first mask whose top two bits are x6 and x5; its other
      // four are then bits 0 to 3. For 6 and 5 the index is 2, after 63 and 95, and the mask is 96
      // | 15 = 111.
      const auto i = static_cast<std::size_t>(MaskIndex(x6, x5));
      const std::uint64_t top = std::uint64_t{1} << x6 | std::uint64_t{1} << x5;
      ASSERT_EQ((*masks)[i], top | 0xF) << x6 << "," << x5;
    }
  for (int a = 1; a <= 28; ++a)
    for (int b = a + 1; b <= 29; ++b) {
      // The first record starting with a, b goes on with the four numbers after b, which is why b
      // stops at 29. For 1, 3 the C(31, 4) = 31'465 records starting 1, 2 come before it.
      const auto i = static_cast<std::size_t>(TupleIndex(a, b));
      const TCombination first = {std::uint8_t(a),     std::uint8_t(b),     std::uint8_t(b + 1),
                                  std::uint8_t(b + 2), std::uint8_t(b + 3), std::uint8_t(b + 4)};
      ASSERT_EQ((*tuples)[i], first) << a << "," << b;
    }
  // The end points stand one past the last entry, so the ranges are half-open.
  EXPECT_EQ(MaskIndex(MaskEnd.x6, MaskEnd.x5), CombinationCount);
  EXPECT_EQ(TupleIndex(TupleEnd.a, TupleEnd.b), CombinationCount);
  // The halves are near even.
  EXPECT_NEAR(double(MaskIndex(MaskHalf.x6, MaskHalf.x5)) / CombinationCount, 0.5, 0.01);
  EXPECT_NEAR(double(TupleIndex(TupleHalf.a, TupleHalf.b)) / CombinationCount, 0.5, 0.01);
}

TEST_F(StrategiesTest, RangesWriteTheirPartAndNothingElse) {
  auto mask_list = std::make_unique<TDataList>();
  auto tuple_list = std::make_unique<TCombinationList>();
  const auto mask_split = static_cast<std::size_t>(MaskIndex(MaskHalf.x6, MaskHalf.x5));
  const auto tuple_split = static_cast<std::size_t>(TupleIndex(TupleHalf.a, TupleHalf.b));
  const TCombination untouched = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  for (VectorPath path : Paths()) {
    for (bool first_half : {true, false}) {
      SCOPED_TRACE(std::string(Name(path)) + (first_half ? " first half" : " second half"));
      mask_list->fill(Garbage);
      tuple_list->fill(untouched);
      if (first_half) {
        PairTableMaskRange(*mask_list, MaskBegin, MaskHalf, path);
        PairTableTupleRange(*tuple_list, TupleBegin, TupleHalf, path);
      } else {
        PairTableMaskRange(*mask_list, MaskHalf, MaskEnd, path);
        PairTableTupleRange(*tuple_list, TupleHalf, TupleEnd, path);
      }
      for (std::size_t i = 0; i < mask_list->size(); ++i) {
        // In the second-half pass both sides are false from the split on, so those entries count
        // as inside. Entries outside must still hold the filler, which catches a write across the
        // split from either half.
        const bool inside = (i < mask_split) == first_half;
        ASSERT_EQ((*mask_list)[i], inside ? (*masks)[i] : Garbage) << "mask " << i;
      }
      for (std::size_t i = 0; i < tuple_list->size(); ++i) {
        const bool inside = (i < tuple_split) == first_half;
        ASSERT_EQ((*tuple_list)[i], inside ? (*tuples)[i] : untouched) << "record " << i;
      }
    }
  }
}

TEST(VectorPath, OnlyATrueSettingForcesThePortablePath) {
  // Without AVX2 both outcomes are Portable, and the cases cannot tell them apart.
  const VectorPath best = Supported(VectorPath::Avx2) ? VectorPath::Avx2 : VectorPath::Portable;
  const struct {
    const char* value;
    VectorPath path;
  } cases[] = {
      {"1", VectorPath::Portable},
      {"true", VectorPath::Portable},
      {"YES", VectorPath::Portable},
      {"On", VectorPath::Portable},
      {"0", best},
      {"false", best},
      {"no", best},
      {"OFF", best},
      {"", best},
      {"maybe", best},
  };
  for (const auto& c : cases) {
    // The setting changes from case to case within one process, so BestVectorPath has to read it
    // anew on each call.
    testing::ScopedEnvironment forced("COMBOBENCH_PORTABLE", c.value);
    EXPECT_EQ(BestVectorPath(), c.path) << '"' << c.value << '"';
  }
}

TEST(VectorPath, AnUnsupportedPathIsRefusedByName) {
  const auto unsupported = static_cast<VectorPath>(99);
  EXPECT_FALSE(Supported(unsupported));
  try {
    RequireSupported(unsupported);
    FAIL() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "this processor cannot run the unknown path");
  }
  EXPECT_NO_THROW(RequireSupported(VectorPath::Portable));
}

}  // namespace
}  // namespace combobench
