#include "combobench/combinations/Visit.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

#include "Reference.h"
#include "combobench/combinations/Fill.h"

namespace combobench::combinations {
namespace {

using testing::Cases;

// The blocks a visit passes, each checked to be whole and no larger than the visit's buffer,
// and joined.
template <class Element>
struct Collector {
  Collector(std::size_t width, std::size_t largest) : width(width), largest(largest) {}
  // width is the number of elements per combination: 1 for masks, k for tuples. largest counts
  // elements, not bytes.
  std::size_t width, largest;
  std::vector<Element> joined;
  int blocks = 0;
  void operator()(std::span<const Element> block) {
    ++blocks;
    EXPECT_FALSE(block.empty());
    EXPECT_EQ(block.size() % width, 0u);
    EXPECT_LE(block.size(), largest);
    joined.insert(joined.end(), block.begin(), block.end());
  }
};

// Blocks joined are the fill of the same range, for ranges that span many blocks and for
// short ones.
TEST(Visit, BlocksJoinedAreTheFillOfTheRange) {
  for (const auto& c : Cases) {
    const Space space(c.n, c.k);
    auto random = testing::Random(c);
    const auto k = static_cast<std::size_t>(c.k);
    for (Rank length : {Rank{1}, Rank{100}, Rank{20'000}, space.Count()}) {
      // Small spaces cut the length to their whole size and large ones to 200'000, which keeps the
      // expected lists small enough to hold.
      length = std::min(length, std::min<Rank>(space.Count(), 200'000));
      // The + 1 lets a range end exactly at the end of the space; at full length the modulus is 1
      // and the start is 0.
      const Range range = {random() % (space.Count() - length + 1), length};
      SCOPED_TRACE(c.Name() + ", " + std::to_string(range.count) + " from rank " +
                   std::to_string(range.first));
      std::vector<Mask> masks(range.count);
      FillMasks(space, range, masks);
      Collector<Mask> mask_blocks{1, VisitBlockBytes / 8};
      EXPECT_EQ(VisitMasks(space, range, mask_blocks), range.count);
      EXPECT_EQ(mask_blocks.joined, masks);
      std::vector<Number> tuples(range.count * k);
      FillTuples(space, range, tuples);
      Collector<Number> tuple_blocks{k, VisitBlockBytes};
      EXPECT_EQ(VisitTuples(space, range, tuple_blocks), range.count);
      EXPECT_EQ(tuple_blocks.joined, tuples);
      EXPECT_GE(tuple_blocks.blocks, static_cast<int>(range.count * k / VisitBlockBytes));
    }
  }
}

TEST(Visit, AVisitorThatReturnsFalseStopsAfterThatBlock) {
  const Space space(52, 7);
  int blocks = 0;
  // The third block makes ++blocks < 3 false. That block still counts as passed, so the result is
  // three full blocks of 8-byte masks.
  const Rank passed =
      VisitMasks(space, space.All(), [&](std::span<const Mask>) { return ++blocks < 3; });
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(passed, 3 * (VisitBlockBytes / 8));
  blocks = 0;
  // The five tuples of 7 numbers arrive in one block; returning false on the last block still
  // yields the full count.
  EXPECT_EQ(VisitTuples(space, {100, 5}, [&](std::span<const Number>) { return ++blocks > 5; }),
            5u);
  EXPECT_EQ(blocks, 1);
}

// Ranks past 2^32 in a space of 4.4e9, and in the largest space (whose tuples come from masks),
// with no list in memory: the block where the rank needs its 33rd bit, and the end of the space.
TEST(Visit, RangesOfTheLargestSpacesNeedNoList) {
  ASSERT_EQ(Space(64, 8).Count(), 4'426'165'368u);
  for (const Space space : {Space(64, 8), Space(64, 32)})
    for (Rank first : {(Rank{1} << 32) - 30'000, space.Count() - 30'000}) {
      SCOPED_TRACE(std::to_string(space.K()) + " of 64 from rank " + std::to_string(first));
      Rank rank = first;
      VisitMasks(space, {first, 30'000}, [&](std::span<const Mask> block) {
        for (Mask mask : block) ASSERT_EQ(space.RankOfMask(mask), rank++);
      });
      EXPECT_EQ(rank, first + 30'000);
      rank = first;
      const auto k = static_cast<std::size_t>(space.K());
      VisitTuples(space, {first, 30'000}, [&](std::span<const Number> block) {
        for (std::size_t at = 0; at < block.size(); at += k, ++rank) {
          ASSERT_EQ(space.RankOfTuple(block.subspan(at, k)), rank);
        }
      });
      EXPECT_EQ(rank, first + 30'000);
    }
}

TEST(Visit, ARangeOutsideTheSpaceIsRefusedBeforeAnyCall) {
  const Space space(10, 3);
  bool called = false;
  // The space holds 120 ranks: 100 + 21 ends one past it, and 121 lies beyond the end even for an
  // empty range. Rank 120 with count 0 is accepted and makes no call.
  EXPECT_THROW(VisitMasks(space, {100, 21}, [&](std::span<const Mask>) { called = true; }),
               std::out_of_range);
  EXPECT_THROW(VisitTuples(space, {121, 0}, [&](std::span<const Number>) { called = true; }),
               std::out_of_range);
  EXPECT_FALSE(called);
  EXPECT_EQ(VisitMasks(space, {120, 0}, [&](std::span<const Mask>) { called = true; }), 0u);
  EXPECT_FALSE(called);
}

// The suite's own blocks must hold a tuple at least: with none, a visit would never end.
TEST(Visit, BlocksTooSmallForAnEntryAreRefusedBeforeAnyCall) {
  const Space space(12, 5);
  std::array<Number, 4> blocks{};
  bool called = false;
  EXPECT_THROW(detail::VisitTuples(
                   VectorPath::Portable, space, space.All(),
                   [&](std::span<const Number>) { called = true; }, std::span(blocks)),
               std::invalid_argument);
  EXPECT_FALSE(called);
}

TEST(Visit, WhatTheVisitorThrowsPassesThrough) {
  const Space space(33, 6);
  EXPECT_THROW(VisitMasks(space, space.All(),
                          [](std::span<const Mask>) { throw std::runtime_error("enough"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace combobench::combinations
