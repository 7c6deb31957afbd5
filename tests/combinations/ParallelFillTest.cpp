#include "combobench/combinations/ParallelFill.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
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

// T threads from 1 to 16 write what one thread writes, exactly where it belongs; in parts of as
// little as 256 bytes, so that short ranges split too.
TEST(ParallelFill, AnyNumberOfThreadsWritesWhatOneThreadWrites) {
  std::vector<ParallelFiller> fillers;
  for (int threads = 1; threads <= 16; ++threads) {
    fillers.emplace_back(threads);
    detail::Splitting::SetPartBytes(fillers.back(), 256);
  }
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

// A fill of less than SplitFrom bytes stays on the caller's thread; from there it splits in
// parts of PartBytes, up to a part per thread. At and around that cut-off, with the filler's own
// sizes, fills of masks and tuples on 2, 3 and 16 threads write what one thread writes, exactly
// where it belongs.
TEST(ParallelFill, FillsAroundTheCutOffAreRightAndSplitAboveIt) {
  constexpr std::size_t from = detail::SplitFrom, part = detail::PartBytes;
  static_assert(from > 2 * part, "a fill just past the cut-off splits in more than two parts");
  EXPECT_EQ(detail::Parts(2, from - 1), 1);
  EXPECT_EQ(detail::Parts(16, from - 1), 1);
  EXPECT_EQ(detail::Parts(2, from), 2);
  EXPECT_EQ(detail::Parts(16, from), static_cast<int>(from / part));
  EXPECT_EQ(detail::Parts(16, from + part + part / 2), static_cast<int>(from / part) + 1);
  EXPECT_EQ(detail::Parts(16, 16 * part + from), 16);
  EXPECT_EQ(detail::Parts(64, std::size_t{1} << 40), 64);
  EXPECT_EQ(detail::Parts(1, std::size_t{1} << 40), 1);
  EXPECT_EQ(detail::Parts(4, 0), 1);
  EXPECT_EQ(detail::Parts(4, 100, 0, 0), 4);  // a part size of zero is taken as one byte

  std::vector<ParallelFiller> fillers;
  for (int threads : {2, 3, 16}) fillers.emplace_back(threads);
  const Space masks_space(64, 4), tuples_space(33, 6);
  const Rank at = masks_space.Count() / 5;
  for (Rank masks : {from / 8 - 1, from / 8, from / 8 + 1, (from + part) / 8 + 7}) {
    const Range range = {at, masks};
    std::vector<Mask> one(range.count);
    FillMasks(masks_space, range, one);
    Guarded<Mask> list(one.size(), 8);
    for (ParallelFiller& filler : fillers) {
      filler.FillMasks(masks_space, range, list.Span());
      ASSERT_TRUE(list.Holds(one)) << masks << " masks on " << filler.Threads() << " threads";
      list.Spoil();
    }
  }
  for (Rank tuples : {from / 6 - 1, from / 6, from / 6 + 1, (from + part) / 6 + 5}) {
    const Range range = {at, tuples};
    std::vector<Number> one(range.count * 6);
    FillTuples(tuples_space, range, one);
    Guarded<Number> list(one.size(), 3);
    for (ParallelFiller& filler : fillers) {
      filler.FillTuples(tuples_space, range, list.Span());
      ASSERT_TRUE(list.Holds(one)) << tuples << " tuples on " << filler.Threads() << " threads";
      list.Spoil();
    }
  }
}

// A filler keeps its last writers, part bounds and calls; each fill that differs from the one
// before in its space, its range's first rank or count, its parts or its list (every step's lists
// stay alive, so that none takes the place of the one before), writes its own list all the same.
TEST(ParallelFill, RefillsFollowEachChangeOfSpaceRangeAndParts) {
  ParallelFiller filler(5);
  struct Step {
    int n, k;
    Range range;
    std::size_t part_bytes;
  };
  const Step steps[] = {
      {33, 6, {1000, 5000}, 256},  {33, 6, {1000, 5000}, 256},   // kept, another list
      {33, 6, {2000, 5000}, 256},                                // another first rank
      {33, 6, {2000, 6000}, 256},                                // another count
      {34, 6, {2000, 6000}, 256},  {33, 5, {2000, 6000}, 256},   // other spaces
      {33, 6, {1000, 5000}, 256},  {33, 6, {1000, 5000}, 8192},  // fewer parts
      {20, 10, {0, 184'756}, 256}, {20, 10, {0, 184'756}, 256},  // many runs a part
  };
  std::deque<Guarded<Mask>> mask_lists;
  std::deque<Guarded<Number>> tuple_lists;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.k) + " of " + std::to_string(step.n) + ", " +
                 std::to_string(step.range.count) + " from rank " +
                 std::to_string(step.range.first) + " in parts of " +
                 std::to_string(step.part_bytes) + " bytes");
    const Space space(step.n, step.k);
    detail::Splitting::SetPartBytes(filler, step.part_bytes);
    std::vector<Mask> masks(step.range.count);
    FillMasks(space, step.range, masks);
    std::vector<Number> tuples(step.range.count * static_cast<std::size_t>(step.k));
    FillTuples(space, step.range, tuples);
    Guarded<Mask>& mask_list = mask_lists.emplace_back(masks.size());
    Guarded<Number>& tuple_list = tuple_lists.emplace_back(tuples.size(), 61);
    filler.FillMasks(space, step.range, mask_list.Span());
    EXPECT_TRUE(mask_list.Holds(masks));
    filler.FillTuples(space, step.range, tuple_list.Span());
    EXPECT_TRUE(tuple_list.Holds(tuples));
  }
}

// Far more threads than processors, one filler reused for call after call.
TEST(ParallelFill, SixtyFourThreadsOnAFewProcessorsServeCallAfterCall) {
  ParallelFiller filler(64);
  detail::Splitting::SetPartBytes(filler, 256);  // a part for each thread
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
  for (int threads : {0, -1, 1025}) {
    try {
      ParallelFiller filler(threads);
      ADD_FAILURE() << threads << " threads accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(),
                "a ParallelFiller needs from 1 to 1024 threads, not " + std::to_string(threads));
    }
  }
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

// A second caller on a filler that is filling is refused, writing nothing, where it would
// share the filler's threads and kept writers and hang; the first caller's fills stay right.
TEST(ParallelFill, ACallWhileAnotherFillsIsRefusedWithNothingWritten) {
  ParallelFiller filler(2);
  const Space space(33, 6);
  std::vector<Mask> first(space.Count()), expected(space.Count());
  FillMasks(space, space.All(), expected);
  std::atomic<bool> started = false, stop = false;
  std::thread filling([&] {
    while (!stop) {
      try {
        filler.FillMasks(space, space.All(), first);
      } catch (const std::logic_error&) {
        continue;  // the other caller's fill was running: this one wrote nothing
      }
      started = true;
    }
  });
  while (!started) std::this_thread::yield();
  Guarded<Mask> masks(space.Count());
  Guarded<Number> tuples(6 * 1000);
  bool masks_refused = false, tuples_refused = false;
  // The first caller's fills follow one another closely: a call soon meets one running.
  for (int attempt = 0; attempt < 100'000 && !(masks_refused && tuples_refused); ++attempt) {
    try {
      if (!masks_refused) filler.FillMasks(space, space.All(), masks.Span());
      masks.Spoil();
    } catch (const std::logic_error& error) {
      masks_refused = true;
      EXPECT_STREQ(error.what(),
                   "a ParallelFiller fills one range at a time, and another call is filling on "
                   "this one");
      EXPECT_TRUE(masks.Untouched());
    }
    try {
      if (!tuples_refused) filler.FillTuples(space, {0, 1000}, tuples.Span());
      tuples.Spoil();
    } catch (const std::logic_error&) {
      tuples_refused = true;
      EXPECT_TRUE(tuples.Untouched());
    }
  }
  stop = true;
  filling.join();
  EXPECT_TRUE(masks_refused);
  EXPECT_TRUE(tuples_refused);
  EXPECT_EQ(first, expected);
}

}  // namespace
}  // namespace combobench::combinations
