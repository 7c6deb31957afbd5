#include "combobench/combinations/detail/Split.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/VectorPath.h"

namespace combobench::combinations {
namespace {

struct Shape {
  std::string name;
  std::function<double(Rank)> cost;  // never falls
};

// Costs a split meets and costs it should survive: bytes plus runs (steps every few ranks), a
// curve, and one whose whole rise is a single jump.
const Shape Shapes[] = {
    {"line", [](Rank r) { return 6.0 * static_cast<double>(r); }},
    {"bytes and runs", [](Rank r) { return 10.0 * static_cast<double>(r) + 64.0 * (r / 61); }},
    {"runs thinning out",
     [](Rank r) {
       return 6.0 * static_cast<double>(r) + 256.0 * std::sqrt(static_cast<double>(r));
     }},
    {"curve", [](Rank r) { return std::pow(static_cast<double>(r), 3); }},
    {"one jump", [](Rank r) { return r < 777'777 ? 0.0 : 1.0; }},
};

// The lowest rank whose cost reaches `share`, by bisection.
Rank Lowest(const Shape& shape, Rank low, Rank high, double share) {
  while (high - low > 1) {
    const Rank middle = low + (high - low) / 2;
    (shape.cost(middle) < share ? low : high) = middle;
  }
  return high;
}

// Every part's bound lies at most `close` above the lowest rank reaching its share, in no more
// calls than a bisection's and eight; near a line, in a few.
TEST(FirstReaching, FindsTheBoundWithinCloseInFewCalls) {
  constexpr Rank Low = 1000, High = 1'001'000;
  for (const Shape& shape : Shapes) {
    const double low_cost = shape.cost(Low), high_cost = shape.cost(High);
    for (const Rank close : {Rank{1}, Rank{40}, Rank{977}}) {
      for (int part = 1; part < 16; ++part) {
        const double share = low_cost + (high_cost - low_cost) * part / 16;
        if (!(low_cost < share)) continue;
        SCOPED_TRACE(shape.name + ", close " + std::to_string(close) + ", part " +
                     std::to_string(part));
        int calls = 0;
        const Rank found =
            detail::FirstReaching(Low, low_cost, High, high_cost, share, close, shape.cost, &calls);
        const Rank lowest = Lowest(shape, Low, High, share);
        EXPECT_GE(found, lowest);
        EXPECT_LE(found, lowest + close);
        EXPECT_LE(found, High);
        const int bisection = std::bit_width((High - Low) / close);
        EXPECT_LE(calls, bisection + 8);
        if (shape.name == "line" || shape.name == "bytes and runs") {
          EXPECT_LE(calls, 6);
        }
      }
    }
  }
}

// The split's own cost, the bytes and runs of a tuple writer, takes about 7 calls a bound against
// a bisection's 12 (to a 256th of one of 15 parts); 9 without the probe past each guess.
TEST(FirstReaching, TheTupleWritersCostsTakeFewerCallsThanABisection) {
  int calls = 0, searches = 0;
  for (const auto& [n, k] : {std::pair{20, 10}, std::pair{33, 6}}) {
    const Space space(n, k);
    const detail::TupleWriter writer(space, VectorPath::Portable, detail::TupleSource::Table);
    const detail::TupleCost cost(writer, k, 0);
    const Rank count = space.Count(), close = count / 15 / 256;
    for (int part = 1; part < 15; ++part, ++searches) {
      const double share = cost(count) * part / 15;
      const Rank found =
          detail::FirstReaching(0, 0.0, count, cost(count), share, close, cost, &calls);
      EXPECT_GE(cost(found), share);
      EXPECT_LT(cost(found - close - 1), share);
    }
  }
  EXPECT_LE(static_cast<double>(calls) / searches, 7.5);
}

// Ranks near 2^62, where doubles round (the bracket's width less one rounds up past the width),
// and a cost whose secant flies far past the bracket: every guess stays inside it.
TEST(FirstReaching, HugeRanksStayInsideTheBracket) {
  constexpr Rank Low = (Rank{1} << 62) + 3, High = Low + (Rank{1} << 61) + 301;
  static_assert(static_cast<Rank>(static_cast<double>(High - Low - 1)) > High - Low);
  const auto flat_then_steep = [](Rank r) {
    return r + 2 < High ? static_cast<double>(r - Low) * 1e-12 : 1e9;
  };
  const auto line = [](Rank r) { return static_cast<double>(r - Low); };
  for (const auto& cost :
       {std::function<double(Rank)>(flat_then_steep), std::function<double(Rank)>(line)}) {
    for (int part = 1; part < 8; ++part) {
      const double share = cost(High) * part / 8;
      const Rank found =
          detail::FirstReaching(Low, cost(Low), High, cost(High), share, Rank{1} << 40, cost);
      EXPECT_GT(found, Low);
      EXPECT_LE(found, High);
      EXPECT_GE(cost(found), share);
    }
  }
}

// A part begins at the rank nearest its bound (the lower of two as near) whose entry begins a
// line, found here by trying every rank of a short range; at the bound itself where none does.
TEST(LineAligned, MovesABoundToTheNearestEntryThatBeginsALine) {
  constexpr Rank First = 1000, End = 1300;
  for (const std::size_t width : {1, 3, 6, 8, 12, 16, 40, 64, 100}) {
    for (std::uintptr_t base = 4096; base < 4096 + 64; ++base) {
      const auto begins = [&](Rank rank) { return (base + (rank - First) * width) % 64 == 0; };
      for (Rank at = First; at <= End; ++at) {
        Rank nearest = at;
        for (Rank distance = 0; distance <= End - First; ++distance) {
          if (at >= First + distance && begins(at - distance)) {
            nearest = at - distance;
            break;
          }
          if (at + distance <= End && begins(at + distance)) {
            nearest = at + distance;
            break;
          }
        }
        ASSERT_EQ(detail::LineAligned(at, First, End, base, width), nearest)
            << "width " << width << ", base " << base % 64 << " past a line, rank " << at;
      }
    }
  }
}

}  // namespace
}  // namespace combobench::combinations
