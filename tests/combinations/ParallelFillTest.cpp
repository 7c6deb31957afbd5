#include "combobench/combinations/ParallelFill.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Guarded.h"
#include "Reference.h"
#include "combobench/combinations/Fill.h"
#include "combobench/common/Processors.h"

namespace combobench::combinations {
namespace {

using testing::Cases;
using testing::Guarded;

// The ranges each case fills on many threads: the whole list where it is short, else slices
// from a random start and at the end, long enough for every thread to have a part (and short
// enough for ThreadSanitizer).
std::vector<Range> Ranges(const testing::Case& c) {
  const Space space(c.n, c.k);
  if (space.Count() <= 200'000) return {space.All()};
  auto random = testing::Random(c);
  const Rank length = 100'000;
  return {{random() % (space.Count() - length), length}, {space.Count() - length, length}};
}

// T threads from 1 to 16 write what one thread writes, exactly where it belongs.
TEST(ParallelFill, AnyNumberOfThreadsWritesWhatOneThreadWrites) {
  std::vector<ParallelFiller> fillers;
  for (int threads = 1; threads <= 16; ++threads) fillers.emplace_back(threads);
  for (const auto& c : Cases) {
    const Space space(c.n, c.k);
    for (Range range : Ranges(c)) {
      std::vector<Mask> masks(range.count);
      FillMasks(space, range, masks);
      std::vector<Number> tuples(range.count * static_cast<std::size_t>(c.k));
      FillTuples(space, range, tuples);
      Guarded<Mask> mask_list(masks.size());
      Guarded<Number> tuple_list(tuples.size(), 61);
      for (ParallelFiller& filler : fillers) {
        SCOPED_TRACE(c.Name() + " on " + std::to_string(filler.Threads()) + " threads, " +
                     std::to_string(range.count) + " from rank " + std::to_string(range.first));
        filler.FillMasks(space, range, mask_list.Span());
        ASSERT_TRUE(mask_list.Holds(masks));
        mask_list.Spoil();
        filler.FillTuples(space, range, tuple_list.Span());
        ASSERT_TRUE(tuple_list.Holds(tuples));
        tuple_list.Spoil();
      }
    }
  }
}

// Far more threads than processors, one filler reused for call after call.
TEST(ParallelFill, SixtyFourThreadsOnAFewProcessorsServeCallAfterCall) {
  ParallelFiller filler(64);
  const Space space(33, 6);
  std::vector<Mask> masks(space.Count());
  FillMasks(space, space.All(), masks);
  Guarded<Mask> list(masks.size());
  for (int call = 0; call < 5; ++call) {
    filler.FillMasks(space, space.All(), list.Span());
    ASSERT_TRUE(list.Holds(masks)) << "call " << call;
    list.Spoil();
  }
}

TEST(ParallelFill, TheDefaultIsTheUsableProcessors) {
  EXPECT_EQ(ParallelFiller().Threads(), UsableProcessors());
}

TEST(ParallelFill, BadInputIsRefusedWithNothingWritten) {
  EXPECT_THROW(ParallelFiller(0), std::invalid_argument);
  EXPECT_THROW(ParallelFiller(1025), std::invalid_argument);
  ParallelFiller filler(4);
  const Space space(49, 6);
  Guarded<Mask> masks(100'000);
  Guarded<Number> tuples(6 * 100'000);
  EXPECT_THROW(filler.FillMasks(space, {space.Count() - 99'999, 100'000}, masks.Span()),
               std::out_of_range);
  EXPECT_THROW(filler.FillTuples(space, {space.Count() - 99'999, 100'000}, tuples.Span()),
               std::out_of_range);
  EXPECT_THROW(filler.FillMasks(space, {0, 100'001}, masks.Span()), std::invalid_argument);
  EXPECT_THROW(filler.FillTuples(space, {0, 99'999}, tuples.Span()), std::invalid_argument);
  EXPECT_TRUE(masks.Untouched());
  EXPECT_TRUE(tuples.Untouched());
}

}  // namespace
}  // namespace combobench::combinations
