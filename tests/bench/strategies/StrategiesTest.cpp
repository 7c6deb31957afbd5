#include "combobench/strategies/Strategies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "combobench/enumeration/MaskEnumerator.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/strategies/GosperMasks.h"
#include "combobench/strategies/ListTraits.h"
#include "combobench/strategies/MaskCurve.h"
#include "combobench/strategies/StoreLoop.h"
#include "combobench/strategies/TripleTable.h"
#include "combobench/strategies/TwoThread.h"
#include "support/OnAnotherThread.h"

namespace combobench {

void PrintTo(const Split& split, std::ostream* out) {
  *out << "(" << split.outer << ", " << split.inner << ")";
}

namespace {

// Every byte 0xEE: no entry of either list is that.
template <class List>
void Spoil(List& list) {
  std::memset(list.data(), 0xEE, sizeof list);
}

// The window's enumerators, checked against their known entries elsewhere, are the reference.
class StrategiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    masks = std::make_unique<TDataList>();
    EnumAllValues(*masks);
    EnumAllTuples();
    tuples = std::make_unique<TCombinationList>(Combinations);
  }
  static void TearDownTestSuite() {
    masks.reset();
    tuples.reset();
  }

  template <class List>
  static const List& Expected() {
    if constexpr (std::is_same_v<List, TDataList>) {
      return *masks;
    } else {
      return *tuples;
    }
  }

  static std::vector<VectorPath> Paths(const Strategy& strategy) { return RunnablePaths(strategy); }

  static std::unique_ptr<TDataList> masks;
  static std::unique_ptr<TCombinationList> tuples;
};
std::unique_ptr<TDataList> StrategiesTest::masks;
std::unique_ptr<TCombinationList> StrategiesTest::tuples;

TEST_F(StrategiesTest, EveryStrategyWritesTheWholeReferenceListOnEveryPath) {
  HelperThread helper;
  std::set<std::string> names;
  for (const Strategy& strategy : Strategies()) {
    for (VectorPath path : Paths(strategy)) {
      std::visit(
          [&]<class L>(void (*fill)(L&, const StrategyContext&)) {
            // The suite's name, which the same strategy for the other list may share.
            const std::string name = std::string(ListTraits<L>::Name) + "/" + strategy.name;
            if (path == Paths(strategy).front()) {
              EXPECT_TRUE(names.insert(name).second) << name << " twice in the table";
            }
            auto list = std::make_unique<L>();
            for (int pass = 0; pass < 2; ++pass) {  // the helper serves more than one pass
              Spoil(*list);
              fill(*list, {path, helper});
              EXPECT_TRUE(*list == Expected<L>())
                  << strategy.name << " " << Name(path) << ", pass " << pass;
            }
          },
          strategy.fill);
    }
  }
}

TEST_F(StrategiesTest, AnUnsupportedPathThrowsOnTheCallerAndWritesNothing) {
  HelperThread helper;
  const auto unsupported = static_cast<VectorPath>(99);
  for (const Strategy& strategy : Strategies()) {
    if (strategy.paths.size() < 2) continue;
    std::visit(
        [&]<class L>(void (*fill)(L&, const StrategyContext&)) {
          auto list = std::make_unique<L>();
          Spoil(*list);
          auto spoiled = std::make_unique<L>(*list);
          EXPECT_THROW(fill(*list, {unsupported, helper}), std::invalid_argument) << strategy.name;
          EXPECT_TRUE(*list == *spoiled) << strategy.name;
        },
        strategy.fill);
  }
}

TEST_F(StrategiesTest, SplitPointsStandWhereTheirPrefixesBegin) {
  using Masks = ListTraits<TDataList>;
  using Tuples = ListTraits<TCombinationList>;
  // Every outer-loop boundary, not only the ones in use.
  for (int x6 = 5; x6 <= 32; ++x6)
    for (int x5 = 4; x5 < x6; ++x5) {
      const auto i = static_cast<std::size_t>(Masks::Index({x6, x5}));
      const std::uint64_t top = std::uint64_t{1} << x6 | std::uint64_t{1} << x5;
      ASSERT_EQ((*masks)[i], top | 0xF) << x6 << "," << x5;
    }
  for (int a = 1; a <= 28; ++a)
    for (int b = a + 1; b <= 29; ++b) {
      const auto i = static_cast<std::size_t>(Tuples::Index({a, b}));
      const TCombination first = {std::uint8_t(a),     std::uint8_t(b),     std::uint8_t(b + 1),
                                  std::uint8_t(b + 2), std::uint8_t(b + 3), std::uint8_t(b + 4)};
      ASSERT_EQ((*tuples)[i], first) << a << "," << b;
    }
  EXPECT_EQ(Masks::Index(Masks::Begin), 0);
  EXPECT_EQ(Tuples::Index(Tuples::Begin), 0);
  EXPECT_EQ(Masks::Index(Masks::End), CombinationCount);
  EXPECT_EQ(Tuples::Index(Tuples::End), CombinationCount);
  // The split point is a boundary inside the list, where its comment says.
  EXPECT_EQ(Tuples::Index(TripleTableHalf), 590'044);
}

// Each half written alone over a spoiled list: its own entries right, the others untouched.
template <class List, class Range>
void CheckHalves(const List& expected, Split half, Range range) {
  using Traits = ListTraits<List>;
  const auto split = static_cast<std::size_t>(Traits::Index(half));
  auto list = std::make_unique<List>();
  for (VectorPath path : SupportedPaths()) {
    for (bool first_half : {true, false}) {
      SCOPED_TRACE(std::string(Traits::Name) + " " + Name(path) +
                   (first_half ? " first half" : " second half"));
      Spoil(*list);
      const auto untouched = list->front();
      if (first_half) {
        range(*list, Traits::Begin, half, path);
      } else {
        range(*list, half, Traits::End, path);
      }
      for (std::size_t i = 0; i < list->size(); ++i) {
        const bool inside = (i < split) == first_half;
        ASSERT_EQ((*list)[i], inside ? expected[i] : untouched) << "entry " << i;
      }
    }
  }
}

TEST_F(StrategiesTest, RangesWriteTheirPartAndNothingElse) {
  const auto triples = [](auto& list, Split from, Split to, VectorPath path) {
    TripleTableRange(list, from, to, path);
  };
  CheckHalves(*tuples, TripleTableHalf, triples);
}

// The ranges a two-thread strategy hands out, one to each thread: exactly [Begin, split) and
// [split, End). Ranges that overlap write some entries twice, with the same values, so no list
// shows it; only a race detector would.
template <class List>
void CheckTwoRanges(Split split) {
  using Traits = ListTraits<List>;
  HelperThread helper;
  const auto list = std::make_unique<List>();
  std::mutex mutex;
  std::vector<std::pair<Split, Split>> ranges;
  std::set<std::thread::id> threads;
  TwoThreadRanges(*list, helper, VectorPath::Avx2, split,
                  [&](List& written, Split from, Split to, VectorPath path) {
                    const std::lock_guard lock(mutex);
                    EXPECT_EQ(&written, list.get());
                    EXPECT_EQ(path, VectorPath::Avx2);
                    ranges.emplace_back(from, to);
                    threads.insert(std::this_thread::get_id());
                  });
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges,
            (std::vector<std::pair<Split, Split>>{{Traits::Begin, split}, {split, Traits::End}}))
      << Traits::Name;
  EXPECT_EQ(threads.size(), 2u) << Traits::Name;
}

TEST(TwoThreadRanges, EachThreadGetsOneSideOfTheSplitAndNothingMore) {
  CheckTwoRanges<TDataList>({29, 27});
  CheckTwoRanges<TCombinationList>(TripleTableHalf);
}

// Every six-bit mask below bit n in ascending order: the masks of every ascending tuple from an
// odometer, sorted. A road that shares nothing with the strategies (nor with the suite's own
// reference, which nests loops).
std::vector<std::uint64_t> AscendingMasks(int n) {
  std::vector<std::uint64_t> masks;
  int tuple[6] = {0, 1, 2, 3, 4, 5};
  for (;;) {
    std::uint64_t mask = 0;
    for (int number : tuple) mask |= std::uint64_t{1} << number;
    masks.push_back(mask);
    int k = 5;
    while (k >= 0 && tuple[k] == n - 6 + k) --k;
    if (k < 0) break;
    ++tuple[k];
    for (int j = k + 1; j < 6; ++j) tuple[j] = tuple[j - 1] + 1;
  }
  std::sort(masks.begin(), masks.end());
  return masks;
}

TEST(MaskCurve, EveryStrategyWritesTheListOfEverySize) {
  for (int n : {6, 7, 12, 16, 33, 41}) {
    const std::vector<std::uint64_t> expected = AscendingMasks(n);
    ASSERT_EQ(CurveLength(n), expected.size());
    std::vector<std::uint64_t> list(expected.size());
    const auto check = [&](const std::string& name, const std::function<void()>& fill) {
      std::fill(list.begin(), list.end(), 0xEEEEEEEEEEEEEEEEu);
      fill();
      EXPECT_TRUE(list == expected) << name << ", n = " << n;
    };
    for (VectorPath path : SupportedPaths()) {
      check(std::string("gosper ") + Name(path), [&] { GosperMasks(list, n, path); });
      check(std::string("triples ") + Name(path), [&] { TripleTableMasks(list, n, path); });
    }
    if (Supported(VectorPath::Avx512)) {
      check("streaming", [&] { TripleTableMasksStreaming(list, n); });
      check("streaming by size", [&] { TripleTableMasksBySize(list, n, VectorPath::Avx512, 0); });
    } else {
      EXPECT_THROW(TripleTableMasksStreaming(list, n), std::invalid_argument);
    }
    check("cached by size", [&] { TripleTableMasksBySize(list, n, BestVectorPath(), SIZE_MAX); });
  }
  std::vector<std::uint64_t> wrong(10);
  EXPECT_THROW(GosperMasks(wrong, 7, VectorPath::Portable), std::invalid_argument);
  EXPECT_THROW(TripleTableMasks(wrong, 7, VectorPath::Portable), std::invalid_argument);
  EXPECT_THROW(CurveLength(57), std::invalid_argument);
  EXPECT_THROW(CurveLength(5), std::invalid_argument);
}

using support::OnAnotherThread;

// A thread's stack is aligned to 16 bytes only (Windows, Linux), so a 32- or 64-byte vector the
// compiler keeps there with an aligned move faults at some of the four 16-byte offsets modulo 64
// and not at others (the Windows build has the assembler make such moves unaligned). Every
// strategy runs at each offset, on a thread other than the main one, as the suite's helper runs.
TEST_F(StrategiesTest, EveryStrategyRunsOnAnotherThreadAtEveryStackOffset) {
  constexpr std::size_t Shifts[] = {0, 16, 32, 48};
  HelperThread helper;
  for (const Strategy& strategy : Strategies()) {
    for (VectorPath path : Paths(strategy)) {
      std::visit(
          [&]<class L>(void (*fill)(L&, const StrategyContext&)) {
            auto list = std::make_unique<L>();
            for (std::size_t shift : Shifts) {
              Spoil(*list);
              OnAnotherThread(shift, [&] { fill(*list, {path, helper}); });
              EXPECT_TRUE(*list == Expected<L>())
                  << strategy.name << " " << Name(path) << ", shifted " << shift;
            }
          },
          strategy.fill);
    }
  }
  // The cost curve's strategies, on a short list.
  constexpr int n = 16;
  const std::vector<std::uint64_t> expected = AscendingMasks(n);
  std::vector<std::uint64_t> list(expected.size());
  const auto check = [&](const std::string& name, const std::function<void()>& fill) {
    for (std::size_t shift : Shifts) {
      std::fill(list.begin(), list.end(), 0xEEEEEEEEEEEEEEEEu);
      OnAnotherThread(shift, fill);
      EXPECT_TRUE(list == expected) << name << ", shifted " << shift;
    }
  };
  for (VectorPath path : SupportedPaths()) {
    check(std::string("gosper ") + Name(path), [&] { GosperMasks(list, n, path); });
    check(std::string("triples ") + Name(path), [&] { TripleTableMasks(list, n, path); });
  }
  if (Supported(VectorPath::Avx512))
    check("streaming", [&] { TripleTableMasksStreaming(list, n); });
}

// The yardstick: its byte over exactly its bytes on every path, whatever their count and alignment.
TEST(StoreLoop, WritesItsByteOverItsBytesAndNothingElse) {
  std::vector<std::byte> buffer(4096 + 128);
  for (VectorPath path : SupportedPaths())
    for (std::size_t offset : {0, 1, 8, 63})
      for (std::size_t size : {0, 1, 7, 8, 31, 32, 33, 63, 64, 65, 191, 4096}) {
        std::fill(buffer.begin(), buffer.end(), std::byte{0xEE});
        StoreLoop({buffer.data() + offset, size}, path);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
          const bool inside = i >= offset && i < offset + size;
          ASSERT_EQ(buffer[i], inside ? YardstickByte : std::byte{0xEE})
              << Name(path) << " offset " << offset << " size " << size << " byte " << i;
        }
      }
}

}  // namespace
}  // namespace combobench
