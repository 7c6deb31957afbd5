#pragma once

// The (n, k) cases every test of the library runs, and a reference written apart from the
// library: plain odometers for the next combination, counts by multiplication, and ranks found
// by skipping whole blocks of combinations.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "combobench/combinations/Space.h"

namespace combobench::combinations::testing {

struct Case {
  int n, k;
  std::string Name() const { return std::to_string(k) + " of " + std::to_string(n); }
};

// The edges (k = 1, 2, 3, k = n - 1, k = n, n = 64), the first k with a prefix (4), runs on
// both sides of the half-width table (40, 4), the window's list, poker hands, a lottery, and
// the largest space there is; tuple tails longer than three numbers (20, 10), (21, 9), (24, 18),
// and patterns of nine to fifteen 64-byte blocks, which only AVX-512 keeps in registers; many
// of 64 (16 to 63), whose tuples come from masks, and whose prefixes pass 16 bytes; masks of two
// low bits below every bit from 32 to 63 and tuple tails of two numbers (64, 4). The levels of
// longer tails (k of 9 and more): their lowest level of three numbers (19, 12), of two (30, 9),
// a prefix of 16 numbers (34, 18), a pattern of fifteen blocks (22, 15), of seven, the most
// AVX2 keeps (28, 14). Packed tails of three numbers at seven (24, 7).
inline const Case Cases[] = {
    {1, 1},   {2, 1},   {5, 1},   {64, 1},  {2, 2},   {5, 2},   {64, 2},  {3, 3},   {7, 3},
    {64, 3},  {6, 4},   {40, 4},  {64, 4},  {10, 9},  {64, 63}, {10, 10}, {64, 64}, {20, 10},
    {33, 6},  {52, 5},  {52, 7},  {49, 6},  {64, 8},  {64, 32}, {21, 9},  {24, 18}, {22, 11},
    {26, 13}, {30, 15}, {64, 16}, {64, 20}, {64, 31}, {64, 40}, {64, 48}, {57, 50}, {19, 12},
    {30, 9},  {34, 18}, {22, 15}, {28, 14}, {24, 7},
};

// Whole lists only up to this many combinations, so that the tests stay fast.
inline constexpr std::uint64_t WholeListLimit = 3'000'000;

// C(n, k) by the multiplicative rule, each step exact in 128 bits.
inline std::uint64_t Count(int n, int k) {
  if (k < 0 || k > n) return 0;
  unsigned __int128 count = 1;
  for (int i = 1; i <= k; ++i)
    count = count * static_cast<unsigned>(n - k + i) / static_cast<unsigned>(i);
  return static_cast<std::uint64_t>(count);
}

// The first tuple, 1..k.
inline std::vector<int> FirstTuple(int k) {
  std::vector<int> tuple(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) tuple[static_cast<std::size_t>(i)] = i + 1;
  return tuple;
}

// The next tuple in lexicographic order; false after the last.
inline bool NextTuple(std::vector<int>& tuple, int n) {
  const int k = static_cast<int>(tuple.size());
  int i = k - 1;
  while (i >= 0 && tuple[static_cast<std::size_t>(i)] == n - (k - 1 - i)) --i;
  if (i < 0) return false;
  ++tuple[static_cast<std::size_t>(i)];
  for (int j = i + 1; j < k; ++j)
    tuple[static_cast<std::size_t>(j)] = tuple[static_cast<std::size_t>(j - 1)] + 1;
  return true;
}

// The bits of a mask, lowest first: positions 0..n-1.
inline std::vector<int> FirstBits(int k) {
  std::vector<int> bits(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) bits[static_cast<std::size_t>(i)] = i;
  return bits;
}

// The next mask in ascending numeric order, as its bits: the lowest bit that can move up by one
// without meeting the next does, and the bits below it drop back to the bottom. False after the
// last.
inline bool NextBits(std::vector<int>& bits, int n) {
  const int k = static_cast<int>(bits.size());
  int i = 0;
  while (i < k && bits[static_cast<std::size_t>(i)] + 1 ==
                      (i + 1 < k ? bits[static_cast<std::size_t>(i + 1)] : n))
    ++i;
  if (i == k) return false;
  ++bits[static_cast<std::size_t>(i)];
  for (int j = 0; j < i; ++j) bits[static_cast<std::size_t>(j)] = j;
  return true;
}

inline Mask ToMask(const std::vector<int>& bits) {
  Mask mask = 0;
  for (int bit : bits) mask |= Mask{1} << bit;
  return mask;
}

// The tuple at `rank`: each number is the first whose block of combinations holds the rank.
inline std::vector<int> TupleAtRank(int n, int k, std::uint64_t rank) {
  std::vector<int> tuple;
  int number = 1;
  for (int i = 0; i < k; ++i, ++number) {
    for (;; ++number) {
      const std::uint64_t block = Count(n - number, k - i - 1);
      if (rank < block) break;
      rank -= block;
    }
    tuple.push_back(number);
  }
  return tuple;
}

// The bits of the mask at `rank`: from the top, each bit is the highest under which no more
// masks lie (C(bit, j)) than the rank left.
inline std::vector<int> BitsAtRank(int n, int k, std::uint64_t rank) {
  std::vector<int> bits(static_cast<std::size_t>(k));
  int above = n;
  for (int j = k; j >= 1; --j) {
    int bit = j - 1;
    while (bit + 1 < above && Count(bit + 1, j) <= rank) ++bit;
    rank -= Count(bit, j);
    bits[static_cast<std::size_t>(j - 1)] = bit;
    above = bit;
  }
  return bits;
}

// `count` masks from `first` on, by the odometer.
inline std::vector<Mask> ReferenceMasks(const Case& c, std::uint64_t first, std::uint64_t count) {
  std::vector<Mask> masks;
  masks.reserve(count);
  std::vector<int> bits = BitsAtRank(c.n, c.k, first);
  for (std::uint64_t i = 0; i < count; ++i) {
    masks.push_back(ToMask(bits));
    NextBits(bits, c.n);
  }
  return masks;
}

// `count` tuples from `first` on, k bytes each.
inline std::vector<Number> ReferenceTuples(const Case& c, std::uint64_t first,
                                           std::uint64_t count) {
  std::vector<Number> bytes;
  bytes.reserve(count * static_cast<std::uint64_t>(c.k));
  std::vector<int> tuple = TupleAtRank(c.n, c.k, first);
  for (std::uint64_t i = 0; i < count; ++i) {
    for (int number : tuple) bytes.push_back(static_cast<Number>(number));
    NextTuple(tuple, c.n);
  }
  return bytes;
}

// Ranks worth checking in a space of `count`: the ends, their neighbours, and random ones.
inline std::vector<std::uint64_t> SomeRanks(std::uint64_t count, std::mt19937_64& random,
                                            int randoms = 8) {
  std::vector<std::uint64_t> ranks = {0, count - 1, count / 2};
  if (count > 1) ranks.insert(ranks.end(), {1, count - 2});
  for (int i = 0; i < randoms; ++i) ranks.push_back(random() % count);
  return ranks;
}

// Fixed seeds: a failure comes back on the next run.
inline std::mt19937_64 Random(const Case& c) {
  return std::mt19937_64(static_cast<std::uint64_t>(c.n * 100 + c.k));
}

}  // namespace combobench::combinations::testing
