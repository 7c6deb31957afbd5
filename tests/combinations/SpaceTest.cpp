#include "combobench/combinations/Space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Reference.h"
#include "combobench/combinations/detail/Unrank.h"
#include "combobench/common/VectorPath.h"

namespace combobench::combinations {
namespace {

using testing::Cases;

std::vector<Number> Bytes(const std::vector<int>& numbers) {
  return std::vector<Number>(numbers.begin(), numbers.end());
}

TEST(Space, CountsEveryCaseExactly) {
  for (const auto& c : Cases)
    EXPECT_EQ(Space(c.n, c.k).Count(), testing::Count(c.n, c.k)) << c.Name();
  // Known values, the largest among them, whose intermediates overflow a naive product.
  const struct {
    int n, k;
    Rank count;
  } known[] = {{64, 32, 1'832'624'140'942'590'534u},
               {64, 8, 4'426'165'368u},
               {49, 6, 13'983'816u},
               {52, 7, 133'784'560u},
               {52, 5, 2'598'960u},
               {33, 6, 1'107'568u},
               {64, 63, 64u},
               {64, 64, 1u}};
  for (const auto& c : known) {
    EXPECT_EQ(Space(c.n, c.k).Count(), c.count) << c.k << " of " << c.n;
    EXPECT_EQ(Space(c.n, c.k).All().count, c.count);
  }
  // Every space there is counts C(n, k) = C(n, n - k).
  for (int n = 1; n <= 64; ++n)
    for (int k = 1; k < n; ++k)
      ASSERT_EQ(Space(n, k).Count(), Space(n, n - k).Count()) << k << " of " << n;
}

TEST(Space, UnrankAgreesWithTheReferenceAndRankUndoesIt) {
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name());
    const Space space(c.n, c.k);
    auto random = testing::Random(c);
    for (Rank rank : testing::SomeRanks(space.Count(), random, 32)) {
      const Mask mask = space.MaskAt(rank);
      ASSERT_EQ(mask, testing::ToMask(testing::BitsAtRank(c.n, c.k, rank))) << "rank " << rank;
      ASSERT_EQ(space.RankOfMask(mask), rank);
      std::vector<Number> tuple(static_cast<std::size_t>(c.k));
      space.TupleAt(rank, tuple);
      ASSERT_EQ(tuple, Bytes(testing::TupleAtRank(c.n, c.k, rank))) << "rank " << rank;
      ASSERT_EQ(space.RankOfTuple(tuple), rank);
      if (rank + 1 < space.Count()) {
        // The next rank is the next combination of the odometers.
        std::vector<int> bits = testing::BitsAtRank(c.n, c.k, rank);
        std::vector<int> numbers = testing::TupleAtRank(c.n, c.k, rank);
        ASSERT_TRUE(testing::NextBits(bits, c.n) && testing::NextTuple(numbers, c.n));
        EXPECT_EQ(space.MaskAt(rank + 1), testing::ToMask(bits));
        space.TupleAt(rank + 1, tuple);
        EXPECT_EQ(tuple, Bytes(numbers));
      }
    }
  }
}

// Every rank of every space up to 16 numbers, in order beside the odometers: each gap between
// bits and each place of the unranking's search, near k = n and at k = 1 too.
TEST(Space, EveryRankOfEverySmallSpaceUnranksInOrder) {
  for (int n = 1; n <= 16; ++n)
    for (int k = 1; k <= n; ++k) {
      const Space space(n, k);
      std::vector<int> bits = testing::FirstBits(k), numbers = testing::FirstTuple(k);
      std::vector<Number> tuple(static_cast<std::size_t>(k));
      for (Rank rank = 0; rank < space.Count(); ++rank) {
        ASSERT_EQ(space.MaskAt(rank), testing::ToMask(bits)) << k << " of " << n << ", " << rank;
        space.TupleAt(rank, tuple);
        ASSERT_EQ(tuple, Bytes(numbers)) << k << " of " << n << ", rank " << rank;
        testing::NextBits(bits, n);
        testing::NextTuple(numbers, n);
      }
    }
}

// Each path the processor runs, not only the one the calls choose: at the edges of the table of
// cases, where a bit at a time hands over to four places at a time (about 11 of 32 and 21 of
// 64, and their complements), where the top four places run past n, and at every rank of the
// small spaces.
TEST(Space, UnrankOnEveryPathAgreesWithTheReference) {
  std::vector<testing::Case> cases(std::begin(Cases), std::end(Cases));
  for (int k : {7, 8, 9, 20, 21, 43, 44, 55, 56, 57}) cases.push_back({64, k});
  for (int k : {10, 11, 21, 22}) cases.push_back({32, k});
  for (testing::Case c : {testing::Case{17, 8}, {17, 9}, {49, 20}, {50, 25}, {61, 30}, {63, 40}})
    cases.push_back(c);
  for (VectorPath path : SupportedPaths()) {
    SCOPED_TRACE(Name(path));
    for (const auto& c : cases) {
      auto random = testing::Random(c);
      for (Rank rank : testing::SomeRanks(testing::Count(c.n, c.k), random, 64))
        ASSERT_EQ(detail::AscendingMaskOn(path, c.n, c.k, rank),
                  testing::ToMask(testing::BitsAtRank(c.n, c.k, rank)))
            << c.Name() << ", rank " << rank;
    }
    for (int n = 1; n <= 16; ++n)
      for (int k = 1; k <= n; ++k) {
        std::vector<int> bits = testing::FirstBits(k);
        for (Rank rank = 0; rank < testing::Count(n, k); ++rank, testing::NextBits(bits, n))
          ASSERT_EQ(detail::AscendingMaskOn(path, n, k, rank), testing::ToMask(bits))
              << k << " of " << n << ", rank " << rank;
      }
  }
}

// Tuples on each path the processor runs (on AVX-512, packed from the mask by vector where the
// processor can, stored under a mask of k bytes): the reference's numbers, and the 64 bytes on
// either side untouched.
TEST(Space, TuplesOnEveryPathAgreeWithTheReferenceAndStayInTheirBytes) {
  std::vector<testing::Case> cases(std::begin(Cases), std::end(Cases));
  for (int n = 1; n <= 9; ++n)
    for (int k = 1; k <= n; ++k) cases.push_back({n, k});
  for (VectorPath path : SupportedPaths()) {
    SCOPED_TRACE(Name(path));
    for (const auto& c : cases) {
      auto random = testing::Random(c);
      const auto k = static_cast<std::size_t>(c.k);
      for (Rank rank : testing::SomeRanks(testing::Count(c.n, c.k), random, 64)) {
        std::vector<Number> bytes(64 + k + 64, 0xEE);
        detail::LexTupleOn(path, c.n, c.k, rank, bytes.data() + 64);
        const std::vector<Number> tuple(bytes.begin() + 64, bytes.begin() + 64 + std::ptrdiff_t(k));
        ASSERT_EQ(tuple, Bytes(testing::TupleAtRank(c.n, c.k, rank)))
            << c.Name() << ", rank " << rank;
        bytes.erase(bytes.begin() + 64, bytes.begin() + 64 + std::ptrdiff_t(k));
        ASSERT_EQ(bytes, std::vector<Number>(128, 0xEE)) << c.Name() << ", rank " << rank;
      }
    }
  }
}

// Unranked on `path`, `rank` must give k bits below bit n whose rank it is: the one mask there,
// since ranking is one to one (and checked against the reference above).
void ExpectUnranksTo(VectorPath path, int n, int k, Rank rank) {
  const Mask mask = detail::AscendingMaskOn(path, n, k, rank);
  Rank back = ~Rank{0};
  try {
    back = Space(n, k).RankOfMask(mask);
  } catch (const std::invalid_argument&) {
  }
  ASSERT_EQ(back, rank) << k << " of " << n << ", mask " << mask;
}

// The same for each of `ranks`, one call at a time and all in one call of many, whose lanes in
// lock step take their own steps (eight ranks at a time, the rest one by one).
void ExpectAllUnrankTo(VectorPath path, int n, int k, const std::vector<Rank>& ranks) {
  for (Rank rank : ranks) ExpectUnranksTo(path, n, k, rank);
  std::vector<Mask> masks(ranks.size());
  detail::AscendingMasksOn(path, n, k, ranks.data(), masks.data(), ranks.size());
  const Space space(n, k);
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    Rank back = ~Rank{0};
    try {
      back = space.RankOfMask(masks[i]);
    } catch (const std::invalid_argument&) {
    }
    ASSERT_EQ(back, ranks[i]) << k << " of " << n << ", many at once, mask " << masks[i];
  }
}

// A bit at a time, the place of each bit comes from a guide by the remainder's leading bits, and
// one compare with the next place's count: at each place's count C(b, j) and one below it, and at
// both ends of each of the guide's buckets (32 to each power of two, from the six leading bits),
// as the first remainder of j bits of 64, for every j the guide serves. The last two bits come
// from a table: every rank of 2 of 64.
TEST(Space, UnrankIsExactAtEveryPlaceAndEveryBucketBoundary) {
  for (VectorPath path : SupportedPaths()) {
    SCOPED_TRACE(Name(path));
    for (int j = 2; j <= 32; ++j) {
      const Rank count = testing::Count(64, j);
      std::vector<Rank> ranks = {0, 1, count - 2, count - 1};
      for (Rank rank = 0; j == 2 && rank < count; ++rank) ranks.push_back(rank);
      for (int b = j; b < 64; ++b) {
        const Rank place = testing::Count(b, j);
        ranks.insert(ranks.end(), {place - 1, place});
      }
      for (int shift = 0; shift <= 55; ++shift)
        for (Rank lead = 32; lead < 64; ++lead) {
          const Rank least = lead << shift;
          if (least < count) ranks.insert(ranks.end(), {least - 1, least});
        }
      ExpectAllUnrankTo(path, 64, j, ranks);
    }
  }
}

// Four places at a time, the value of the top four places is the highest whose count of masks
// below it fits in the rank: at each of those counts and next to them, for every space up to 64
// numbers (whose top four places may reach past n), and for the complements, whose ranks run
// backwards.
TEST(Space, UnrankIsExactAtEveryBoundaryOfTheTopFourPlaces) {
  for (VectorPath path : SupportedPaths()) {
    SCOPED_TRACE(Name(path));
    for (int n = 2; n <= 64; ++n)
      for (int k = 1; 2 * k <= n; ++k) {
        const int low = 4 * ((n + 3) / 4 - 1);  // the places below the top four
        const Rank count = testing::Count(n, k);
        std::vector<Rank> ranks, backwards;
        Rank below = 0;  // masks whose top four places hold less than `value`
        for (unsigned value = 0; value < 16 && below < count; ++value) {
          for (Rank rank : {below - 1, below, below + 1})
            if (rank < count) {
              ranks.push_back(rank);
              backwards.push_back(count - 1 - rank);
            }
          below += testing::Count(low, k - std::popcount(value));
        }
        ExpectAllUnrankTo(path, n, k, ranks);
        ExpectAllUnrankTo(path, n, n - k, backwards);
      }
  }
}

// The rank of the mask with `bits` (ascending places) in ascending order: the sum of C(bit, j) over
// them, the j-th lowest counted from 1.
Rank RankOfBits(const std::vector<int>& bits) {
  Rank rank = 0;
  for (std::size_t j = 0; j < bits.size(); ++j) rank += testing::Count(bits[j], int(j) + 1);
  return rank;
}

// Several places a step, from the top: the value of the places from `low` up to `low + width`
// is the highest whose count of masks below it (with the places above as they are) fits in the
// remainder. At each of those counts and next to them, for every window of two layouts, six
// places from 16 (AVX-512) and four (elsewhere), both above the last sixteen places, which come
// from one lookup, as do the bits left once they lie below place 16 a bit at a time; the places
// above a window those of a mask a third of the way into the space, or none; widths whose top
// window runs past n by each amount; and the complements, whose ranks run backwards.
TEST(Space, UnrankIsExactAtEveryBoundaryOfEveryStepOfSeveralPlaces) {
  struct Layout {
    int width;
    std::vector<int> lows;
  } layouts[2] = {{6, {}}, {4, {}}};
  for (int low = 16; low < 64; low += 6) layouts[0].lows.push_back(low);
  for (int low = 16; low < 64; low += 4) layouts[1].lows.push_back(low);
  std::vector<int> widths;
  for (int n = 17; n <= 29; ++n) widths.push_back(n);
  widths.insert(widths.end(), {33, 40, 47, 48, 58, 63, 64});
  for (VectorPath path : SupportedPaths()) {
    SCOPED_TRACE(Name(path));
    for (int n : widths)
      for (int k = 1; 2 * k <= n; ++k) {
        const Rank count = testing::Count(n, k);
        std::vector<Rank> ranks, backwards;
        for (Rank base : {Rank{0}, count / 3}) {
          const std::vector<int> bits = testing::BitsAtRank(n, k, base);
          for (const Layout& layout : layouts)
            for (int low : layout.lows) {
              const int top = low + layout.width;  // the window's places: low up to top
              if (low >= n) continue;
              std::vector<int> above;
              for (int bit : bits)
                if (bit >= top) above.push_back(bit);
              const int left = k - int(above.size());
              for (unsigned value = 0; value < 1u << layout.width; ++value) {
                const int ones = std::popcount(value), rest = left - ones;
                if (rest < 0 || rest > low || (n < top && value >> (n - low) != 0)) continue;
                // The least mask with `value` there: the rest of its bits the lowest.
                std::vector<int> least;
                for (int bit = 0; bit < rest; ++bit) least.push_back(bit);
                for (int place = 0; place < layout.width; ++place)
                  if (value >> place & 1) least.push_back(low + place);
                least.insert(least.end(), above.begin(), above.end());
                const Rank rank = RankOfBits(least);
                for (Rank near : {rank - 1, rank, rank + 1})
                  if (near < count) {
                    ranks.push_back(near);
                    backwards.push_back(count - 1 - near);
                  }
              }
            }
        }
        ExpectAllUnrankTo(path, n, k, ranks);
        ExpectAllUnrankTo(path, n, n - k, backwards);
      }
  }
}

// Many ranks at once, a few in lock step and the rest one by one, on each path: spaces of a bit at
// a time and of four places at a time, complements, k = 1 and k = n, and counts around the lock
// step's width and the tuples' block of 64; the tuples between guard bytes left untouched.
TEST(Space, ManyRanksAtOnceAgreeWithTheReferenceOnEveryPath) {
  std::vector<testing::Case> cases(std::begin(Cases), std::end(Cases));
  for (int k : {4, 9, 16, 20, 21, 31, 33, 44, 48, 60}) cases.push_back({64, k});
  for (VectorPath path : SupportedPaths()) {
    SCOPED_TRACE(Name(path));
    for (const auto& c : cases) {
      auto random = testing::Random(c);
      const auto k = static_cast<std::size_t>(c.k);
      for (std::size_t count : {0, 1, 3, 4, 5, 8, 11, 64, 67, 130}) {
        std::vector<Rank> ranks = testing::SomeRanks(testing::Count(c.n, c.k), random, 130);
        ranks.resize(count);
        std::vector<Mask> masks(count + 2, 0xEE);
        detail::AscendingMasksOn(path, c.n, c.k, ranks.data(), masks.data() + 1, count);
        std::vector<Number> tuples(64 + count * k + 64, 0xEE);
        detail::LexTuplesOn(path, c.n, c.k, ranks.data(), tuples.data() + 64, count);
        ASSERT_EQ(masks.front(), 0xEEu);
        ASSERT_EQ(masks.back(), 0xEEu) << c.Name() << ", " << count << " ranks";
        for (std::size_t i = 0; i < count; ++i) {
          ASSERT_EQ(masks[1 + i], testing::ToMask(testing::BitsAtRank(c.n, c.k, ranks[i])))
              << c.Name() << ", " << count << " ranks, rank " << ranks[i] << " at " << i;
          const auto tuple = tuples.begin() + std::ptrdiff_t(64 + i * k);
          ASSERT_EQ(std::vector<Number>(tuple, tuple + std::ptrdiff_t(k)),
                    Bytes(testing::TupleAtRank(c.n, c.k, ranks[i])))
              << c.Name() << ", " << count << " ranks, rank " << ranks[i] << " at " << i;
        }
        tuples.erase(tuples.begin() + 64, tuples.begin() + std::ptrdiff_t(64 + count * k));
        ASSERT_EQ(tuples, std::vector<Number>(128, 0xEE)) << c.Name() << ", " << count;
      }
    }
  }
}

// Ranks a bit at a time for a few bits, else four places at a time, for every k of 64 and of
// widths around 32 places, and the complements above n / 2; tuples on each path, from their
// numbers or their reversed masks (built by vector on AVX-512).
TEST(Space, RankOnEveryPathAgreesWithTheReference) {
  std::vector<testing::Case> cases(std::begin(Cases), std::end(Cases));
  for (int n : {64, 63, 33, 32, 31, 17})
    for (int k = 1; k <= n; ++k) cases.push_back({n, k});
  const std::vector<VectorPath> paths = SupportedPaths();
  for (const auto& c : cases) {
    auto random = testing::Random(c);
    for (Rank rank : testing::SomeRanks(testing::Count(c.n, c.k), random, 8)) {
      const Mask mask = testing::ToMask(testing::BitsAtRank(c.n, c.k, rank));
      const std::vector<Number> tuple = Bytes(testing::TupleAtRank(c.n, c.k, rank));
      ASSERT_EQ(Space(c.n, c.k).RankOfMask(mask), rank) << c.Name() << ", mask " << mask;
      for (VectorPath path : paths) {
        ASSERT_EQ(detail::LexRankOn(path, c.n, c.k, tuple.data()), rank)
            << Name(path) << ", " << c.Name() << ", rank " << rank;
      }
    }
  }
}

// A tuple's check on each path (on AVX-512 one vector compare with itself a byte on, loaded
// under a mask of k bytes): a number repeated, or a pair descending, at every place; 0 first;
// n + 1 and numbers from 128 (negative as signed bytes) last. The tuples lie across 32- and
// 64-byte boundaries, with a 0 after them and 255 before, which a read past their k bytes would
// take for a descent.
TEST(Space, EveryPathRefusesATupleNotStrictlyAscendingAtAnyPlace) {
  const testing::Case cases[] = {{64, 64}, {64, 63}, {64, 40}, {64, 33}, {64, 32}, {64, 9},
                                 {64, 2},  {64, 1},  {49, 6},  {10, 10}, {40, 20}, {20, 17}};
  alignas(64) std::array<Number, 256> memory;
  for (VectorPath path : SupportedPaths()) {
    SCOPED_TRACE(Name(path));
    for (const auto& c : cases) {
      const Rank rank = testing::Count(c.n, c.k) / 3;
      const std::vector<Number> good = Bytes(testing::TupleAtRank(c.n, c.k, rank));
      for (std::size_t offset : {0, 1, 20, 31, 33, 63, 100}) {
        Number* const at = memory.data() + offset;
        const auto expect = [&](const std::vector<Number>& tuple, std::optional<Rank> result) {
          memory.fill(0xFF);
          std::copy(tuple.begin(), tuple.end(), at);
          at[tuple.size()] = 0;
          ASSERT_EQ(detail::LexRankOn(path, c.n, c.k, at), result)
              << c.Name() << " at " << offset << ": " << ::testing::PrintToString(tuple);
        };
        expect(good, rank);
        for (std::size_t i = 1; i < good.size(); ++i) {
          std::vector<Number> repeated = good, descending = good;
          repeated[i] = repeated[i - 1];
          expect(repeated, std::nullopt);
          std::swap(descending[i], descending[i - 1]);
          expect(descending, std::nullopt);
        }
        for (int last : {c.n + 1, 128, 200, 255}) {
          std::vector<Number> bad = good;
          bad.back() = static_cast<Number>(last);
          expect(bad, std::nullopt);
        }
        std::vector<Number> bad = good;
        bad.front() = 0;
        expect(bad, std::nullopt);
      }
    }
  }
}

TEST(Space, BothOrdersStartWithOneToKAndEndWithTheTopK) {
  for (const auto& c : Cases) {
    const Space space(c.n, c.k);
    const Mask low = c.k == 64 ? ~Mask{0} : (Mask{1} << c.k) - 1;
    EXPECT_EQ(space.MaskAt(0), low) << c.Name();
    EXPECT_EQ(space.MaskAt(space.Count() - 1), low << (c.n - c.k)) << c.Name();
    std::vector<Number> tuple(static_cast<std::size_t>(c.k));
    space.TupleAt(0, tuple);
    EXPECT_EQ(tuple, Bytes(testing::FirstTuple(c.k))) << c.Name();
    space.TupleAt(space.Count() - 1, tuple);
    for (int i = 0; i < c.k; ++i) EXPECT_EQ(tuple[static_cast<std::size_t>(i)], c.n - c.k + 1 + i);
  }
}

// The message, where `call` throws `Error`; empty where it does not.
template <class Error, class Call>
std::string Refusal(Call call) {
  try {
    call();
  } catch (const Error& error) {
    return error.what();
  }
  return "";
}

TEST(Space, RefusesEveryKindOfBadInputInOneSentence) {
  EXPECT_EQ(Refusal<std::invalid_argument>([] { Space(65, 3); }),
            "a space of combinations needs 1 <= k <= n <= 64, not k = 3, n = 65");
  const std::pair<int, int> bad_spaces[] = {{5, 0}, {5, 6}, {0, 0}, {-1, 1}, {64, 65}, {3, -2}};
  for (auto [n, k] : bad_spaces)
    EXPECT_THROW(Space(n, k), std::invalid_argument) << k << " of " << n;

  const Space space(6, 4);  // 15 combinations
  EXPECT_EQ(Refusal<std::out_of_range>([&] { space.MaskAt(15); }),
            "rank 15 is outside the 15 combinations of 4 of 6");
  EXPECT_THROW(space.MaskAt(std::numeric_limits<Rank>::max()), std::out_of_range);
  std::vector<Number> tuple(4, 0xEE);
  EXPECT_THROW(space.TupleAt(15, tuple), std::out_of_range);
  EXPECT_EQ(tuple, std::vector<Number>(4, 0xEE)) << "written before the refusal";
  std::vector<Number> short_tuple(3, 0xEE);
  EXPECT_EQ(Refusal<std::invalid_argument>([&] { space.TupleAt(0, short_tuple); }),
            "a tuple of 4 of 6 needs 4 numbers, not 3");
  EXPECT_EQ(short_tuple, std::vector<Number>(3, 0xEE));

  EXPECT_EQ(Refusal<std::invalid_argument>([&] { space.RankOfMask(0x7); }),
            "mask 0x7 is not 4 of 6 numbers");
  for (Mask mask : {Mask{0x1F}, Mask{0x4F}, Mask{0}, ~Mask{0}, Mask{1} << 63 | 7})
    EXPECT_THROW(space.RankOfMask(mask), std::invalid_argument) << mask;
  EXPECT_EQ(space.RankOfMask(0x3C), 14u);  // the last, at the top of bit 5

  EXPECT_EQ(Refusal<std::invalid_argument>([&] {
              space.RankOfTuple(Bytes({1, 3, 3, 5}));
            }),
            "(1, 3, 3, 5) is not 4 strictly ascending numbers from 1 to 6");
  for (const auto& bad : {std::vector<int>{0, 1, 2, 3},
                          {1, 2, 3, 7},
                          {4, 3, 5, 6},
                          {1, 2, 3},
                          {1, 2, 3, 4, 5},
                          {1, 2, 2, 3}})
    EXPECT_THROW(space.RankOfTuple(Bytes(bad)), std::invalid_argument) << bad.size();
  EXPECT_EQ(Refusal<std::invalid_argument>([&] {
              space.RankOfTuple(Bytes({1, 2}));
            }),
            "a tuple of 4 of 6 needs 4 numbers, not 2");
  EXPECT_EQ(Space(64, 64).RankOfMask(~Mask{0}), 0u);
  EXPECT_THROW(Space(64, 63).RankOfMask(~Mask{0}), std::invalid_argument);

  // Many ranks: a span of another size, or one rank outside among good ones, and nothing written.
  const std::vector<Rank> ranks = {0, 14, 3, 15, 2};
  std::vector<Mask> masks(5, 0xEE);
  EXPECT_EQ(Refusal<std::out_of_range>([&] { space.MasksAt(ranks, masks); }),
            "rank 15 is outside the 15 combinations of 4 of 6");
  EXPECT_EQ(masks, std::vector<Mask>(5, 0xEE));
  EXPECT_EQ(Refusal<std::invalid_argument>(
                [&] { space.MasksAt(std::span(ranks).first(2), std::span(masks).first(3)); }),
            "2 ranks need a span of as many masks, not 3");
  std::vector<Number> tuples(20, 0xEE);
  EXPECT_EQ(Refusal<std::out_of_range>([&] { space.TuplesAt(ranks, tuples); }),
            "rank 15 is outside the 15 combinations of 4 of 6");
  EXPECT_EQ(Refusal<std::invalid_argument>(
                [&] { space.TuplesAt(std::span(ranks).first(4), std::span(tuples).first(15)); }),
            "4 tuples of 4 of 6 need a span of 4 bytes each, not 15 bytes");
  EXPECT_THROW(space.TuplesAt(std::span(ranks).first(2), tuples), std::invalid_argument);
  EXPECT_EQ(tuples, std::vector<Number>(20, 0xEE));
  space.TuplesAt(std::span(ranks).first(3), std::span(tuples).first(12));
  EXPECT_EQ(tuples, Bytes({1, 2, 3,    4,    3,    4,    5,    6,    1,    2,
                           4, 5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  space.MasksAt(std::span(ranks).first(3), std::span(masks).first(3));
  EXPECT_EQ(masks, (std::vector<Mask>{0xF, 0x3C, 0x1D, 0xEE, 0xEE}));
  EXPECT_EQ(Refusal<std::invalid_argument>(
                [&] { space.MasksAt(std::span(ranks).first(1), std::span(masks).first(2)); }),
            "1 rank needs a span of as many masks, not 2");

  // Spans off their type's alignment, as a byte buffer might hold them: refused, nothing written.
  alignas(8) std::array<Number, 8 * 5 + 4> bytes{};
  bytes.fill(0xEE);
  const auto untouched = bytes;
  const std::span off_masks(reinterpret_cast<Mask*>(bytes.data() + 4), 3);
  EXPECT_EQ(Refusal<std::invalid_argument>(
                [&] { space.MasksAt(std::span(ranks).first(3), off_masks); }),
            "a span of masks must begin on an 8-byte boundary, not 4 bytes past one");
  EXPECT_EQ(bytes, untouched);
  alignas(8) std::array<Number, 8 * 2 + 1> rank_bytes{};
  std::memcpy(rank_bytes.data() + 1, ranks.data(), 8 * 2);
  const std::span off_ranks(reinterpret_cast<const Rank*>(rank_bytes.data() + 1), 2);
  EXPECT_EQ(Refusal<std::invalid_argument>(
                [&] { space.MasksAt(off_ranks, std::span(masks).first(2)); }),
            "a span of ranks must begin on an 8-byte boundary, not 1 byte past one");
  const std::vector<Number> tuples_before = tuples;
  EXPECT_EQ(Refusal<std::invalid_argument>(
                [&] { space.TuplesAt(off_ranks, std::span(tuples).first(8)); }),
            "a span of ranks must begin on an 8-byte boundary, not 1 byte past one");
  EXPECT_EQ(masks, (std::vector<Mask>{0xF, 0x3C, 0x1D, 0xEE, 0xEE}));
  EXPECT_EQ(tuples, tuples_before);

  EXPECT_NO_THROW(space.CheckRange({15, 0}));
  EXPECT_NO_THROW(space.CheckRange({0, 15}));
  EXPECT_EQ(Refusal<std::out_of_range>([&] {
              space.CheckRange({10, 6});
            }),
            "the 6 ranks from 10 run past the 15 combinations of 4 of 6");
  EXPECT_EQ(Refusal<std::out_of_range>([&] { space.CheckRange({15, 1}); }),
            "the 1 rank from 15 runs past the 15 combinations of 4 of 6");
  EXPECT_EQ(Refusal<std::out_of_range>([&] { space.CheckRange({16, 0}); }),
            "an empty range at 16 lies past the 15 combinations of 4 of 6");
  for (Range range : {Range{16, 0}, Range{0, 16}, Range{1, std::numeric_limits<Rank>::max()},
                      Range{std::numeric_limits<Rank>::max(), 2}})
    EXPECT_THROW(space.CheckRange(range), std::out_of_range) << range.first << "+" << range.count;
}

}  // namespace
}  // namespace combobench::combinations
