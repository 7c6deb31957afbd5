/*
 * Checks that the serial and the parallel fills of the space of six out of 33 produce the same
 * bytes as the enumerators' lists. The enumerators run first to give the reference, then both
 * fills write over the same two buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "combobench/combinations/Fill.h"
#include "combobench/combinations/ParallelFill.h"
#include "combobench/enumeration/MaskEnumerator.h"
#include "combobench/enumeration/TupleEnumerator.h"

namespace combobench::combinations {
namespace {

// The window's two lists, six of 33, are spans to the library, which writes them bit for bit.
TEST(WindowLists, TheLibraryWritesTheWindowsListsBitForBit) {
  const Space space(33, 6);
  ASSERT_EQ(space.Count(), static_cast<Rank>(CombinationCount));
  auto expected_masks = std::make_unique<TDataList>();
  EnumAllValues(*expected_masks);
  EnumAllTuples();
  auto masks = std::make_unique<TDataList>();
  auto tuples = std::make_unique<TCombinationList>();
  ParallelFiller filler(2);
  for (bool parallel : {false, true}) {
    // Refilled before each pass, so that entries left from the serial pass cannot make the
    // parallel one succeed.
    std::memset(masks->data(), 0xEE, sizeof *masks);
    std::memset(tuples->data(), 0xEE, sizeof *tuples);
    // The tuple fill takes one flat run of numbers, so the records are viewed as bytes, six to a
    // record.
    const std::span<Number> bytes(tuples->front().data(), sizeof *tuples);
    if (parallel) {
      filler.FillMasks(space, space.All(), *masks);
      filler.FillTuples(space, space.All(), bytes);
    } else {
      FillMasks(space, space.All(), *masks);
      FillTuples(space, space.All(), bytes);
    }
    EXPECT_EQ(std::memcmp(masks->data(), expected_masks->data(), sizeof *masks), 0) << parallel;
    EXPECT_EQ(std::memcmp(tuples->data(), Combinations.data(), sizeof *tuples), 0) << parallel;
  }
}

}  // namespace
}  // namespace combobench::combinations
