#include "combobench/combinations/Fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Guarded.h"
#include "Reference.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/VectorPath.h"
#include "support/OnAnotherThread.h"

namespace combobench::combinations {
namespace {

using testing::Cases;
using testing::Guarded;

// Goes to the writer itself because FillMasks offers no choice of path. Seek sets the starting
// rank, so it comes before Write. How much is written follows from the span alone: range.count is
// not read here, so the caller must size `out` to match it.
void FillMasksOn(VectorPath path, const Space& space, Range range, std::span<Mask> out) {
  detail::MaskWriter writer(space, path);
  writer.Seek(range.first);
  writer.Write(out);
}

void FillTuplesOn(VectorPath path, const Space& space, Range range, std::span<Number> out,
                  detail::TupleSource source = detail::TupleSource::Chosen) {
  detail::TupleWriter writer(space, path, source);
  writer.Seek(range.first);
  writer.Write(out);
}

// Both tuple writers, whichever the space takes, and the table's writer of unpacked tails where
// the processor also runs the packed one.
constexpr detail::TupleSource Sources[] = {detail::TupleSource::Table, detail::TupleSource::Masks,
                                           detail::TupleSource::UnpackedTable};

std::string SourceName(detail::TupleSource source) {
  switch (source) {
    case detail::TupleSource::Table:
      return "the table";
    case detail::TupleSource::UnpackedTable:
      return "the unpacked table";
    case detail::TupleSource::Masks:
      return "masks";
    default:
      return "the chosen source";
  }
}

// Whether every record of `bytes` is k strictly ascending numbers from 1 to n.
::testing::AssertionResult Ascending(std::span<const Number> bytes, int n, int k) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The place within the record decides the lower bound. With k = 3 and bytes 1 2 5 1 3 4, the
    // fourth has place 0, so its bound falls back to 1 instead of 6, and the fifth must be at
    // least 2. Place 0 also keeps the first byte from looking at one before the span.
    const std::size_t place = at % static_cast<std::size_t>(k);
    const int low = place == 0 ? 1 : bytes[at - 1] + 1;
    if (bytes[at] < low || bytes[at] > n)
      return ::testing::AssertionFailure() << "record " << at / static_cast<std::size_t>(k)
                                           << " is not ascending within 1.." << n;
  }
  return ::testing::AssertionSuccess();
}

TEST(Fill, WholeListsOnEveryPathAreTheReference) {
  for (const auto& c : Cases) {
    const Space space(c.n, c.k);
    if (space.Count() > testing::WholeListLimit) continue;
    const std::vector<Mask> masks = testing::ReferenceMasks(c, 0, space.Count());
    const std::vector<Number> tuples = testing::ReferenceTuples(c, 0, space.Count());
    Guarded<Mask> mask_list(masks.size());
    Guarded<Number> tuple_list(tuples.size());
    for (VectorPath path : SupportedPaths()) {
      SCOPED_TRACE(c.Name() + " on " + Name(path));
      FillMasksOn(path, space, space.All(), mask_list.Span());
      EXPECT_TRUE(mask_list.Holds(masks));
      mask_list.Spoil();
      for (detail::TupleSource source : Sources) {
        SCOPED_TRACE("tuples from " + SourceName(source));
        FillTuplesOn(path, space, space.All(), tuple_list.Span(), source);
        EXPECT_TRUE(tuple_list.Holds(tuples));
        EXPECT_TRUE(Ascending(tuple_list.Span(), c.n, c.k));
        tuple_list.Spoil();
      }
    }
    FillMasks(space, space.All(), mask_list.Span());
    EXPECT_TRUE(mask_list.Holds(masks)) << c.Name();
    FillTuples(space, space.All(), tuple_list.Span());
    EXPECT_TRUE(tuple_list.Holds(tuples)) << c.Name();
  }
}

// Ranges that start anywhere, inside a run of the table or at its edge, and end anywhere, long
// and short, at every alignment of the caller's span: exactly the reference's slice, and nothing
// written around it.
TEST(Fill, RangesAtRandomStartsAreTheReferenceSlice) {
  // 255 to 257 and 513: about the blocks of masks the tuples from masks are made from.
  const Rank lengths[] = {1,  2,  3,  5,   7,   8,   9,   15,  16,   17,  31,
                          63, 64, 65, 200, 255, 256, 257, 513, 1000, 5000};
  for (const auto& c : Cases) {
    const Space space(c.n, c.k);
    auto random = testing::Random(c);
    std::vector<Range> ranges = {space.All()};
    if (space.Count() > 6000) ranges = {{0, 5000}, {space.Count() - 5000, 5000}};
    for (Rank length : lengths) {
      if (length > space.Count()) continue;
      ranges.push_back({random() % (space.Count() - length + 1), length});
      ranges.push_back({space.Count() - length, length});
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      const Range range = ranges[i];
      const std::vector<Mask> masks = testing::ReferenceMasks(c, range.first, range.count);
      const std::vector<Number> tuples = testing::ReferenceTuples(c, range.first, range.count);
      Guarded<Mask> mask_slice(masks.size(), 16 + i % 8);
      Guarded<Number> tuple_slice(tuples.size(), 64 + i % 64);
      for (VectorPath path : SupportedPaths()) {
        SCOPED_TRACE(c.Name() + " on " + Name(path) + ", " + std::to_string(range.count) +
                     " from rank " + std::to_string(range.first));
        FillMasksOn(path, space, range, mask_slice.Span());
        ASSERT_TRUE(mask_slice.Holds(masks));
        mask_slice.Spoil();
        for (detail::TupleSource source : Sources) {
          SCOPED_TRACE("tuples from " + SourceName(source));
          FillTuplesOn(path, space, range, tuple_slice.Span(), source);
          ASSERT_TRUE(tuple_slice.Holds(tuples));
          ASSERT_TRUE(Ascending(tuple_slice.Span(), c.n, c.k));
          tuple_slice.Spoil();
        }
      }
    }
  }
}

// One list written by one writer in consecutive calls that end at the edges of its runs (where a
// number before the last three changes, which holds every edge of the levels' runs too) and one
// record either side of them, so that each call takes up at the start, the middle or the end of
// a run, of three numbers, merged or of a level; every call writes its own records and nothing
// past them, on every path.
TEST(Fill, ConsecutiveWritesEndingAtRunEdgesAreTheReference) {
  for (const auto& c : Cases) {
    const Space space(c.n, c.k);
    if (c.k < 4 || space.Count() > testing::WholeListLimit) continue;
    const std::vector<Number> tuples = testing::ReferenceTuples(c, 0, space.Count());
    const auto k = static_cast<std::size_t>(c.k);
    std::vector<Rank> ends = {space.Count()};
    for (Rank rank = 1; rank < space.Count(); ++rank) {
      const Number* const record = tuples.data() + rank * k;
      if (std::memcmp(record - k, record, k - 3) != 0)
        ends.insert(ends.end(), {rank - 1, rank, rank + 1});
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    Guarded<Number> list(tuples.size());
    const std::span<Number> bytes = list.Span();
    for (VectorPath path : SupportedPaths())
      for (detail::TupleSource source :
           {detail::TupleSource::Chosen, detail::TupleSource::UnpackedTable}) {
        SCOPED_TRACE(c.Name() + " on " + Name(path) + " from " + SourceName(source));
        detail::TupleWriter writer(space, path, source);
        Rank from = 0;
        for (Rank end : ends) {
          writer.Write(bytes.subspan(from * k, (end - from) * k));
          const auto next =
              bytes.subspan(end * k, std::min<std::size_t>(64, (space.Count() - end) * k));
          ASSERT_TRUE(std::all_of(next.begin(), next.end(),
                                  [](Number byte) { return byte == testing::Garbage<Number>; }))
              << "the call ending at rank " << end << " wrote past it";
          from = end;
        }
        EXPECT_TRUE(list.Holds(tuples));
        list.Spoil();
      }
  }
}

// The streaming stores (AVX-512 only) at every alignment of the caller's span, from random
// starts: exactly the reference's slice, and nothing written around it, though they store whole
// aligned lines in the middle of each run.
TEST(Fill, StreamingMasksAreTheReferenceSlice) {
  const Space small(10, 4);
  // The refusal is checked before the skip, so a machine without AVX-512 still tests something
  // here.
  if (!Supported(VectorPath::Avx512)) {
    EXPECT_THROW(detail::MaskWriter(small, VectorPath::Avx512, detail::Stores::Streaming),
                 std::invalid_argument);
    GTEST_SKIP() << "no AVX-512";
  }
  for (VectorPath path : SupportedPaths()) {
    if (path != VectorPath::Avx512) {
      EXPECT_THROW(detail::MaskWriter(small, path, detail::Stores::Streaming),
                   std::invalid_argument);
    }
  }
  for (const auto& c : Cases) {
    const Space space(c.n, c.k);
    auto random = testing::Random(c);
    for (std::size_t i = 0; i < 16; ++i) {
      // At least 1 and at most the whole space, so the start's modulus below is never zero.
      const Rank length = std::min<Rank>(space.Count(), 1 + random() % 3000);
      const Range range = {random() % (space.Count() - length + 1), length};
      const std::vector<Mask> masks = testing::ReferenceMasks(c, range.first, range.count);
      Guarded<Mask> slice(masks.size(), 16 + i % 8);
      detail::MaskWriter writer(space, VectorPath::Avx512, detail::Stores::Streaming);
      writer.Seek(range.first);
      writer.Write(slice.Span());
      ASSERT_TRUE(slice.Holds(masks))
          << c.Name() << ", " << range.count << " from rank " << range.first;
    }
  }
}

using support::OnAnotherThread;

// A thread's stack is aligned to 16 bytes only, so a 32- or 64-byte vector the compiler keeps
// there with an aligned move faults at some of the four 16-byte offsets modulo 64 (the Windows
// build has the assembler make such moves unaligned). The writers run at each offset on every
// path, with their patterns in registers (one to fifteen blocks) and in memory.
TEST(Fill, EveryPathRunsOnAnotherThreadAtEveryStackOffset) {
  const testing::Case cases[] = {{64, 3},  {33, 6}, {52, 5},  {52, 7},  {64, 8}, {10, 9},
                                 {64, 32}, {21, 9}, {22, 11}, {26, 13}, {30, 15}};
  for (const auto& c : cases) {
    const Space space(c.n, c.k);
    const Range range = {space.Count() / 3,
                         std::min<Rank>(space.Count() - space.Count() / 3, 5000)};
    const std::vector<Mask> masks = testing::ReferenceMasks(c, range.first, range.count);
    const std::vector<Number> tuples = testing::ReferenceTuples(c, range.first, range.count);
    Guarded<Mask> mask_slice(masks.size());
    Guarded<Number> tuple_slice(tuples.size());
    for (VectorPath path : SupportedPaths())
      for (std::size_t shift : {0, 16, 32, 48}) {
        SCOPED_TRACE(c.Name() + " on " + Name(path) + ", shifted " + std::to_string(shift));
        OnAnotherThread(shift, [&] { FillMasksOn(path, space, range, mask_slice.Span()); });
        EXPECT_TRUE(mask_slice.Holds(masks));
        mask_slice.Spoil();
        for (detail::TupleSource source : Sources) {
          OnAnotherThread(shift,
                          [&] { FillTuplesOn(path, space, range, tuple_slice.Span(), source); });
          EXPECT_TRUE(tuple_slice.Holds(tuples)) << "tuples from " << SourceName(source);
          tuple_slice.Spoil();
        }
      }
  }
}

// One writer asked for a range in pieces of every size, each written where the last ended and
// at the very end of its own allocation (where the sanitizers see any byte past it): the
// reference's slice, whichever writer and path. Pieces of one tuple, and of one tuple more or
// less than a block of masks.
TEST(Fill, TuplesWrittenPieceByPieceAreTheReference) {
  const testing::Case cases[] = {{64, 16}, {64, 32}, {64, 62}, {64, 63},
                                 {57, 50}, {33, 6},  {30, 15}};
  for (const auto& c : cases) {
    const Space space(c.n, c.k);
    auto random = testing::Random(c);
    const auto k = static_cast<std::size_t>(c.k);
    // As many pieces as the space holds.
    const Rank sizes[] = {1, 1, 2, 255, 1, 257, 3, 64, 511, 1, 700};
    std::vector<Rank> pieces;
    Rank total = 0;
    for (Rank piece : sizes) {
      if (total + piece > space.Count()) break;
      pieces.push_back(piece);
      total += piece;
    }
    for (const Rank first :
         {Rank{0}, random() % (space.Count() - total + 1), space.Count() - total}) {
      const std::vector<Number> tuples = testing::ReferenceTuples(c, first, total);
      for (VectorPath path : SupportedPaths())
        for (detail::TupleSource source : Sources) {
          SCOPED_TRACE(c.Name() + " on " + Name(path) + " from " + SourceName(source) + ", rank " +
                       std::to_string(first));
          detail::TupleWriter writer(space, path, source);
          writer.Seek(first);
          std::size_t at = 0;
          for (Rank piece : pieces) {
            std::vector<Number> out(piece * k);
            writer.Write(out);
            ASSERT_TRUE(std::equal(out.begin(), out.end(),
                                   tuples.begin() + static_cast<std::ptrdiff_t>(at)))
                << "the piece at byte " << at;
            at += out.size();
          }
        }
    }
  }
}

// Tuples come from masks where most numbers are in the table's prefix, on every path, and from
// the table where it is faster (the window's list, the lottery, poker hands, and the spaces
// whose table is one run), which must not get slower.
TEST(Fill, TuplesComeFromMasksWhereKIsLarge) {
  const testing::Case large[] = {{64, 32}, {64, 40}, {64, 48}, {64, 56}, {57, 50}};
  // 24 of 64 runs 20.6 tuples on average, just past where masks take over.
  const testing::Case small[] = {{33, 6},  {49, 6},  {52, 5},  {52, 7},  {64, 3},  {64, 8},
                                 {64, 16}, {64, 17}, {64, 24}, {64, 63}, {64, 64}, {10, 10}};
  for (VectorPath path : SupportedPaths()) {
    SCOPED_TRACE(Name(path));
    for (const auto& c : large)
      EXPECT_TRUE(detail::TupleWriter(Space(c.n, c.k), path).FromMasks()) << c.Name();
    for (const auto& c : small)
      EXPECT_FALSE(detail::TupleWriter(Space(c.n, c.k), path).FromMasks()) << c.Name();
    // Tuples of every number have no masks: the table, whatever is asked.
    EXPECT_FALSE(detail::TupleWriter(Space(5, 5), path, detail::TupleSource::Masks).FromMasks());
  }
}

// A start equal to the count is accepted when the range is empty; one further is refused, as the
// next test shows.
TEST(Fill, AnEmptyRangeWritesNothingAnywhereInTheSpace) {
  const Space space(33, 6);
  std::vector<Mask> none;
  for (Rank first : {Rank{0}, Rank{1000}, space.Count()}) {
    EXPECT_NO_THROW(FillMasks(space, {first, 0}, none));
    EXPECT_NO_THROW(FillTuples(space, {first, 0}, {}));
  }
}

// Each kind of bad input, refused before anything is written.
TEST(Fill, BadInputIsRefusedWithNothingWritten) {
  const Space space(10, 4);  // 210 combinations
  const struct {
    const char* name;
    Range range;
    std::size_t masks, tuple_bytes;
    bool out_of_range;
  } cases[] = {
      {"a span one short", {10, 20}, 19, 79, false},
      {"a span one long", {10, 20}, 21, 84, false},
      {"a tuple span not whole records (and a mask span too short)", {10, 20}, 0, 81, false},
      {"a range past the end", {200, 11}, 11, 44, true},
      {"a range starting past the end", {211, 0}, 0, 0, true},
      {"a count that wraps around", {5, std::numeric_limits<Rank>::max() - 2}, 8, 32, true},
  };
  for (const auto& c : cases) {
    Guarded<Mask> masks(c.masks);
    Guarded<Number> tuples(c.tuple_bytes);
    if (c.out_of_range) {
      EXPECT_THROW(FillMasks(space, c.range, masks.Span()), std::out_of_range) << c.name;
      EXPECT_THROW(FillTuples(space, c.range, tuples.Span()), std::out_of_range) << c.name;
    } else {
      EXPECT_THROW(FillMasks(space, c.range, masks.Span()), std::invalid_argument) << c.name;
      EXPECT_THROW(FillTuples(space, c.range, tuples.Span()), std::invalid_argument) << c.name;
    }
    EXPECT_TRUE(masks.Untouched()) << c.name;
    EXPECT_TRUE(tuples.Untouched()) << c.name;
  }
  std::vector<Mask> masks(3);
  try {
    FillMasks(space, {0, 4}, masks);
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "a range of 4 masks needs a span of as many, not 3");
  }
  // A span of masks off their alignment, as a byte buffer might hold one (StreamingTest: whichever
  // way the fill would write it).
  try {
    std::vector<Number> bytes(8 * 4 + 3);
    FillMasks(space, {0, 4}, std::span(reinterpret_cast<Mask*>(bytes.data() + 3), 4));
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "a span of masks must begin on an 8-byte boundary, not 3 bytes past one");
  }
  std::vector<Number> tuples(15);
  try {
    FillTuples(space, {0, 4}, tuples);
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "a range of 4 tuples of 4 numbers needs a span of 4 bytes each, not 15 bytes");
  }
  const auto unsupported = static_cast<VectorPath>(99);
  EXPECT_THROW(detail::MaskWriter(space, unsupported), std::invalid_argument);
  EXPECT_THROW(detail::TupleWriter(space, unsupported), std::invalid_argument);
}

}  // namespace
}  // namespace combobench::combinations
