#pragma once

// The unranking's tables, shared by every space and built when compiled: a guide to each bit's
// place, the last two bits, the last sixteen places, and the sums for six places at a time.

#include <array>
#include <bit>
#include <cstdint>

#include "Ranking.h"
#include "combobench/combinations/Space.h"

namespace combobench::combinations::detail {

// The remainder's bucket: itself below 64, then 32 buckets to each power of two (its six
// leading bits). Monotone, so a bucket is an interval of remainders, at most a 32nd as wide as
// the least of them: narrower than the gap C(b, j - 1) from one place's count C(b, j) to the
// next's there for every j >= 2 and b <= 63, so a bucket holds at most one place's count
// (checked below when the guide is built).
inline constexpr int Bucket(Rank rank) {
  const int shift = 58 - std::countl_zero(rank | 32);
  return (shift << 5) + static_cast<int>(rank >> shift);
}

// The least remainder in `bucket`.
inline constexpr Rank Least(int bucket) {
  if (bucket < 64) return static_cast<Rank>(bucket);
  return static_cast<Rank>(bucket % 32 + 32) << (bucket / 32 - 1);
}

// Every remainder is below C(64, 32).
inline constexpr int Buckets = Bucket(Binomial(Space::MaxN, MaxBits) - 1) + 1;

// For j = 2..32 and each bucket, the highest place b <= 63 with C(b, j) <= the bucket's least
// remainder: the place of every remainder in the bucket is that one or the next. 31 rows of
// 1811 bytes (56 KB), built when compiled; two counts in one bucket fail the build.
alignas(64) inline constexpr auto Guide = [] {
  std::array<std::array<std::uint8_t, Buckets>, MaxBits + 1> guide{};
  for (int j = 2; j <= MaxBits; ++j) {
    int place = j - 1;  // C(j - 1, j) = 0
    for (int bucket = 0; bucket < Buckets; ++bucket) {
      while (place < Space::MaxN - 1 && Binomial(place + 1, j) <= Least(bucket)) ++place;
      const Rank most = bucket + 1 < Buckets ? Least(bucket + 1) - 1 : ~Rank{0};
      if (place + 2 <= Space::MaxN && Binomial(place + 2, j) <= most)
        throw "a bucket holds two places";
      guide[static_cast<std::size_t>(j)][static_cast<std::size_t>(bucket)] =
          static_cast<std::uint8_t>(place);
    }
  }
  return guide;
}();

// The last two bits, by the remainder below C(64, 2): the higher place in the high byte. 4 KB.
alignas(64) inline constexpr auto Pairs = [] {
  std::array<std::uint16_t, Binomial(Space::MaxN, 2)> pairs{};
  for (int high = 1; high < Space::MaxN; ++high)
    for (int low = 0; low < high; ++low)
      pairs[static_cast<std::size_t>(Binomial(high, 2) + Binomial(low, 1))] =
          static_cast<std::uint16_t>(high << 8 | low);
  return pairs;
}();

// Below place 16 a mask of j bits is one of C(16, j), its remainder less than that: all of them
// in one table, by j and then in ascending order, so that one lookup ends a search. 128 KB.
inline constexpr int TailPlaces = 16;

// Where each j's masks start in Tail, j = 0..16.
inline constexpr auto TailStarts = [] {
  std::array<std::uint32_t, TailPlaces + 1> starts{};
  for (int j = 1; j <= TailPlaces; ++j)
    starts[static_cast<std::size_t>(j)] = starts[static_cast<std::size_t>(j - 1)] +
                                          static_cast<std::uint32_t>(Binomial(TailPlaces, j - 1));
  return starts;
}();

alignas(64) inline constexpr auto Tail = [] {
  std::array<std::uint16_t, std::size_t{1} << TailPlaces> tail{};
  std::array<std::uint32_t, TailPlaces + 1> next = TailStarts;
  for (unsigned mask = 0; mask < tail.size(); ++mask)
    tail[next[static_cast<std::size_t>(std::popcount(mask))]++] = static_cast<std::uint16_t>(mask);
  return tail;
}();

// The j bits below place 16 at `rank` < C(16, j) in ascending order.
inline Mask TailBits(int j, Rank rank) {
  return Tail[TailStarts[static_cast<std::size_t>(j)] + rank];
}

// Six places at a time above the last sixteen: for j bits below place 16 + 6w + 6 (w = 0..7,
// j = 0..32) and each value c of the six places from 16 + 6w, how many masks have a smaller
// value there, the sums of C(16 + 6w, j - popcount(c)) over the values below c (at most
// C(64, 32), so no overflow). 33 x 8 rows of 64 (132 KB).
inline constexpr int SextetWidth = 6;
inline constexpr int Sextets = (Space::MaxN - TailPlaces) / SextetWidth;
alignas(64) inline constexpr auto SextetSums = [] {
  std::array<std::array<std::array<std::uint64_t, 64>, Sextets>, MaxBits + 1> sums{};
  for (int j = 0; j <= MaxBits; ++j)
    for (int w = 0; w < Sextets; ++w) {
      std::uint64_t sum = 0;
      for (int c = 0; c < 64; ++c) {
        sums[static_cast<std::size_t>(j)][static_cast<std::size_t>(w)]
            [static_cast<std::size_t>(c)] = sum;
        sum += Binomial(TailPlaces + SextetWidth * w, j - std::popcount(static_cast<unsigned>(c)));
      }
    }
  return sums;
}();

}  // namespace combobench::combinations::detail
