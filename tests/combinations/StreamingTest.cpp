#include "combobench/combinations/detail/Streaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Guarded.h"
#include "Reference.h"
#include "combobench/combinations/Fill.h"
#include "combobench/combinations/ParallelFill.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/VectorPath.h"

namespace combobench::combinations {
namespace {

using testing::Cases;
using testing::Guarded;

const char* Name(detail::Way way) {
  switch (way) {
    case detail::Way::Cached:
      return "cached";
    case detail::Way::Streaming:
      return "streaming";
    case detail::Way::Strings:
      return "string moves";
  }
  return "?";
}

// Spans from this many bytes on are written `way` (or, where it is nullopt, are measured first),
// for the test's lifetime.
class StreamFrom {
 public:
  explicit StreamFrom(std::size_t bytes, std::optional<detail::Way> way = detail::Way::Streaming) {
    detail::OverrideStreamingFrom(bytes);
    detail::Calibrated(way);
  }
  ~StreamFrom() {
    detail::OverrideStreamingFrom(std::nullopt);
    detail::Calibrated(std::nullopt);
  }
  StreamFrom(const StreamFrom&) = delete;
  StreamFrom& operator=(const StreamFrom&) = delete;
};

// Lengths whose bytes end at every place in a line, shorter than a line, within the first line,
// across it, and across the writer's 4 KB chunks with a carry between them.
constexpr Rank Lengths[] = {1, 2, 3, 9, 70, 700, 1500};

// The ways around the cache.
constexpr detail::Way LineWays[] = {detail::Way::Streaming, detail::Way::Strings};

// Both ways around the cache, on every path, from random starts (inside runs and at their
// edges), at every start of the span within a line (every byte for tuples, every 8 for masks):
// exactly the reference's slice, which the cached writers write too, and garbage around it.
TEST(Streaming, WritersOnEveryPathAtEveryAlignmentAreTheReferenceSlice) {
  for (const auto& c : Cases) {
    const Space space(c.n, c.k);
    const auto k = static_cast<std::size_t>(c.k);
    auto random = testing::Random(c);
    for (Rank length : Lengths) {
      if (length > space.Count()) continue;
      const Range range = {random() % (space.Count() - length + 1), length};
      const std::vector<Mask> masks = testing::ReferenceMasks(c, range.first, range.count);
      const std::vector<Number> tuples = testing::ReferenceTuples(c, range.first, range.count);
      for (VectorPath path : SupportedPaths()) {
        for (detail::Way way : LineWays) {
          for (std::size_t shift = 0; shift < 64; ++shift) {
            SCOPED_TRACE(c.Name() + " on " + Name(path) + ", " + Name(way) + ", " +
                         std::to_string(range.count) + " from rank " + std::to_string(range.first) +
                         ", shifted by " + std::to_string(shift));
            if (shift % 8 == 0) {
              Guarded<Mask> slice(masks.size(), 8 + shift / 8);
              detail::MaskWriter writer(space, path);
              writer.Seek(range.first);
              detail::WriteThrough(way, writer, path, slice.Span(), 1);
              ASSERT_TRUE(slice.Holds(masks));
            }
            Guarded<Number> slice(tuples.size(), 64 + shift);
            detail::TupleWriter writer(space, path);
            writer.Seek(range.first);
            detail::WriteThrough(way, writer, path, slice.Span(), k);
            ASSERT_TRUE(slice.Holds(tuples));
          }
        }
      }
    }
  }
}

// A span of masks off their alignment (a byte buffer's) is refused, with nothing written, by the
// fills that would write it each way: assembled into lines, its entries would be shifted.
TEST(Streaming, ASpanOfMasksOffTheirAlignmentIsRefusedWhicheverWayItWouldGo) {
  const Space space(20, 3);
  for (const auto& [from, way] :
       {std::pair{SIZE_MAX, detail::Way::Cached}, std::pair{std::size_t{0}, detail::Way::Streaming},
        std::pair{std::size_t{0}, detail::Way::Strings}}) {
    const StreamFrom forced(from, way);
    for (std::size_t off = 1; off < 8; ++off) {
      SCOPED_TRACE(std::string(Name(way)) + ", " + std::to_string(off) + " bytes off");
      Guarded<Number> bytes(8 * 200, 64 + off);
      const std::span<Mask> masks(reinterpret_cast<Mask*>(bytes.Span().data()), 200);
      EXPECT_THROW(FillMasks(space, {10, 200}, masks), std::invalid_argument);
      ParallelFiller filler(2);
      detail::Splitting::SetPartBytes(filler, 64);
      EXPECT_THROW(filler.FillMasks(space, {10, 200}, masks), std::invalid_argument);
      EXPECT_TRUE(bytes.Untouched());
    }
  }
}

// A writer that streams a range in several calls goes on where it stopped.
TEST(Streaming, ConsecutiveCallsContinueTheList) {
  const testing::Case c = {33, 6};
  const Space space(c.n, c.k);
  const std::vector<Number> tuples = testing::ReferenceTuples(c, 1000, 3000);
  for (VectorPath path : SupportedPaths()) {
    for (detail::Way way : LineWays) {
      Guarded<Number> slice(tuples.size(), 64 + 5);
      detail::TupleWriter writer(space, path);
      writer.Seek(1000);
      const auto out = slice.Span();
      for (std::size_t from = 0, part = 1; from < out.size(); from += part * 6, part = part * 3 + 1)
        detail::WriteThrough(way, writer, path,
                             out.subspan(from, std::min(part * 6, out.size() - from)), 6);
      EXPECT_TRUE(slice.Holds(tuples)) << Name(path) << ", " << Name(way);
    }
  }
}

// The library's fills choose their way by the span's bytes: forced each way, one thread and
// several (whose parts meet inside lines), the same lists.
TEST(Streaming, FillsStreamingOrNotWriteTheSameList) {
  const testing::Case cases[] = {{33, 6}, {26, 13}, {64, 3}, {21, 9}};
  for (const auto& c : cases) {
    const Space space(c.n, c.k);
    const Range range = {space.Count() / 3 + 11, 20011};
    const std::vector<Mask> masks = testing::ReferenceMasks(c, range.first, range.count);
    const std::vector<Number> tuples = testing::ReferenceTuples(c, range.first, range.count);
    for (const auto& [from, way] : {std::pair{std::size_t{0}, detail::Way::Streaming},
                                    std::pair{std::size_t{4096}, detail::Way::Streaming},
                                    std::pair{std::size_t{0}, detail::Way::Strings},
                                    std::pair{std::size_t{4096}, detail::Way::Strings},
                                    std::pair{SIZE_MAX, detail::Way::Streaming}}) {
      const StreamFrom forced(from, way);
      for (std::size_t shift : {0, 8, 24, 56}) {
        SCOPED_TRACE(c.Name() + ", " + Name(way) + " from " + std::to_string(from) +
                     " bytes, shifted by " + std::to_string(shift));
        Guarded<Mask> mask_slice(masks.size(), 8 + shift / 8);
        Guarded<Number> tuple_slice(tuples.size(), 64 + shift + 3);
        FillMasks(space, range, mask_slice.Span());
        EXPECT_TRUE(mask_slice.Holds(masks));
        FillTuples(space, range, tuple_slice.Span());
        EXPECT_TRUE(tuple_slice.Holds(tuples));
        ParallelFiller filler(3);
        // Three parts, each past the 4096 bytes from which they stream.
        detail::Splitting::SetPartBytes(filler, 4096);
        for (VectorPath path : SupportedPaths()) {
          SCOPED_TRACE(Name(path));
          mask_slice.Spoil();
          detail::OnPath::FillMasks(filler, path, space, range, mask_slice.Span());
          EXPECT_TRUE(mask_slice.Holds(masks));
          tuple_slice.Spoil();
          detail::OnPath::FillTuples(filler, path, space, range, tuple_slice.Span());
          EXPECT_TRUE(tuple_slice.Holds(tuples));
        }
      }
    }
  }
}

// Where the fill measures first, it writes a cache's worth cached, then slices every way, one
// after the other, then the rest the way it chose: the same list as the cached fill, and garbage
// around it, whichever list measures and wherever the cache's worth ends.
TEST(Streaming, AFillThatMeasuresFirstWritesTheCachedList) {
  const testing::Case c = {49, 6};
  const Space space(c.n, c.k);
  const Range range = {space.Count() / 3 + 7, 7'000'001};  // 42 MB of tuples, 56 MB of masks
  Guarded<Number> cached_tuples(range.count * 6, 64 + 5), tuples(range.count * 6, 64 + 5);
  Guarded<Mask> cached_masks(range.count, 8 + 3), masks(range.count, 8 + 3);
  {
    const StreamFrom never(SIZE_MAX);
    FillTuples(space, range, cached_tuples.Span());
    FillMasks(space, range, cached_masks.Span());
  }
  const auto expected_tuples = cached_tuples.Span();
  const auto expected_masks = cached_masks.Span();
  constexpr std::size_t Cache = (std::size_t{3} << 20) + 5;
  for (const auto& [tuples_first, cache] :
       {std::pair{true, std::size_t{0}}, std::pair{false, std::size_t{0}}, std::pair{true, Cache},
        std::pair{false, Cache}}) {
    SCOPED_TRACE(std::string(tuples_first ? "tuples" : "masks") + " first, a cache of " +
                 std::to_string(cache) + " bytes");
    const StreamFrom measured(cache, std::nullopt);
    if (tuples_first) FillTuples(space, range, tuples.Span());
    FillMasks(space, range, masks.Span());
    if (!tuples_first) FillTuples(space, range, tuples.Span());
    EXPECT_TRUE(detail::Decide(SIZE_MAX).has_value()) << "measured by the first fill";
    EXPECT_TRUE(tuples.Holds(std::vector<Number>(expected_tuples.begin(), expected_tuples.end())));
    EXPECT_TRUE(masks.Holds(std::vector<Mask>(expected_masks.begin(), expected_masks.end())));
    tuples.Spoil();
    masks.Spoil();
  }
}

// Memory never written before faults in each slice, and the faults, not the stores, would be
// timed: such a fill writes its list, keeps no measurement, and a fill into the same memory, now
// mapped, measures.
TEST(Streaming, AFillIntoFreshMemoryLeavesTheMeasurementToALaterOne) {
  if (detail::PageFaults() == 0) GTEST_SKIP() << "the system counts no page faults";
  const testing::Case c = {49, 6};
  const Space space(c.n, c.k);
  const Range range = {space.Count() / 3 + 5, 6'000'001};  // 48 MB
  const std::vector<Mask> expected = testing::ReferenceMasks(c, range.first, range.count);
  const StreamFrom measured(0, std::nullopt);
  // Larger than any block the allocator keeps for reuse: pages the system has not mapped yet.
  const auto fresh = std::make_unique_for_overwrite<Mask[]>(range.count);
  const std::span<Mask> out(fresh.get(), range.count);
  FillMasks(space, range, out);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin()));
  // Had the fill counted as a measurement, this second one would settle the way.
  detail::Measured(detail::Way::Cached);
  EXPECT_FALSE(detail::Decide(SIZE_MAX).has_value()) << "the faults were measured";
  std::fill(out.begin(), out.end(), testing::Garbage<Mask>);
  FillMasks(space, range, out);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin()));
  EXPECT_TRUE(detail::Decide(SIZE_MAX).has_value());
}

// Writes 0, 1, 2, .. and, as it passes each of `faults` (places in what it writes), touches a page
// never touched before: one page fault at a chosen place of a calibration.
class FaultingWriter {
 public:
  // Past the largest block the allocator takes from memory already mapped (32 MB), so that its
  // pages are fresh.
  explicit FaultingWriter(std::vector<Mask> faults)
      : faults_(std::move(faults)),
        pages_(
            std::make_unique_for_overwrite<char[]>(std::max((faults_.size() + 1) * Page, Fresh))) {}

  void Write(std::span<Mask> out) {
    for (std::size_t i = 0; i < faults_.size(); ++i)
      if (faults_[i] >= next_ && faults_[i] < next_ + out.size())
        static_cast<volatile char*>(pages_.get())[(i + 1) * Page] = 1;  // past the block's head
    for (Mask& mask : out) mask = next_++;
  }

 private:
  // Apart by more than a huge page, where those back the allocation.
  static constexpr std::size_t Page = std::size_t{4} << 20;
  static constexpr std::size_t Fresh = std::size_t{40} << 20;
  std::vector<Mask> faults_;
  Mask next_ = 0;
  std::unique_ptr<char[]> pages_;
};

// A calibration's rounds are of three ways, each a warm-up of 1 MB and a slice of 2 MB: a fault in
// one round after the first (a stray one) leaves that round out, faults in two (a fresh span's)
// leave the measurement to a later fill; the span is written whole either way.
TEST(Streaming, AStrayPageFaultCostsOneRoundAndFaultsInTwoTheMeasurement) {
  if (detail::PageFaults() == 0) GTEST_SKIP() << "the system counts no page faults";
  constexpr Mask Round = 3 * ((std::size_t{3} << 20) / sizeof(Mask));
  const struct {
    std::vector<Mask> faults;
    bool kept;
  } cases[] = {{{2 * Round + 1000}, true}, {{Round + 5, 3 * Round + Round / 2}, false}};
  const std::size_t count = 4 * Round + 100'000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults.size() == 1 ? "a fault in one round" : "faults in two rounds");
    const StreamFrom measured(0, std::nullopt);
    detail::Measured(detail::Way::Cached);  // so that any measurement kept settles the way
    FaultingWriter writer(c.faults);
    std::vector<Mask> out(count);
    detail::WriteChosen(writer, VectorPath::Portable, std::span<Mask>(out), 1);
    EXPECT_EQ(detail::Decide(SIZE_MAX).has_value(), c.kept);
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(out[i], i) << "entry " << i;
  }
}

// A way around the cache is kept on its first measurement, the cached stores on their second:
// noise on a shared machine hides a gain more often than it makes one.
TEST(Streaming, TheCachedStoresAreKeptOnceTwoMeasurementsAgree) {
  using detail::Way;
  const struct {
    std::vector<Way> measured;
    std::optional<Way> kept;
  } cases[] = {
      {{Way::Streaming}, Way::Streaming},
      {{Way::Strings}, Way::Strings},
      {{Way::Cached}, std::nullopt},
      {{Way::Cached, Way::Cached}, Way::Cached},
      {{Way::Cached, Way::Streaming}, Way::Streaming},
  };
  for (const auto& c : cases) {
    const StreamFrom measured(0, std::nullopt);
    for (Way way : c.measured) detail::Measured(way);
    EXPECT_EQ(detail::Decide(SIZE_MAX), c.kept)
        << c.measured.size() << " measured, the last " << Name(c.measured.back());
  }
  {
    const StreamFrom measured(0, std::nullopt);
    detail::Measured(Way::Cached);
  }
  const StreamFrom measured(0, std::nullopt);
  detail::Measured(Way::Cached);
  EXPECT_FALSE(detail::Decide(SIZE_MAX).has_value()) << "a forgotten measurement counts no more";
}

TEST(Streaming, TheOverrideWinsAndClears) {
  const std::size_t chosen = detail::StreamingFrom();
  EXPECT_GT(chosen, 0u);
  {
    const StreamFrom forced(0);
    EXPECT_EQ(detail::StreamingFrom(), 0u);
  }
  {
    const StreamFrom never(SIZE_MAX);
    EXPECT_GE(detail::StreamingFrom(), SIZE_MAX - 1);
  }
  EXPECT_EQ(detail::StreamingFrom(), chosen);
}

}  // namespace
}  // namespace combobench::combinations
