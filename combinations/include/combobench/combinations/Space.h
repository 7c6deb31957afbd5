#pragma once

#include <cstdint>
#include <span>

namespace combobench::combinations {

// A combination's place in the order of its space, from 0.
using Rank = std::uint64_t;
// A combination as a mask: bit i is set where the number i + 1 is chosen.
using Mask = std::uint64_t;
// One number of a combination as a tuple: 1 to n, one byte.
using Number = std::uint8_t;

// The ranks from `first` up to, not including, `first + count`.
struct Range {
  Rank first = 0;
  Rank count = 0;
};

// Every way of choosing k of the numbers 1 to n, for 1 <= k <= n <= 64, in two orders that both
// start with {1, .., k}: masks in ascending numeric order, tuples (k ascending numbers) in
// lexicographic order. Small and copyable; every call is safe from any number of threads.
class Space {
 public:
  static constexpr int MaxN = 64;

  // Throws std::invalid_argument unless 1 <= k <= n <= 64. Constant time.
  Space(int n, int k);

  int N() const { return n_; }
  int K() const { return k_; }
  // C(n, k), exact: at most C(64, 32) = 1,832,624,140,942,590,534. Constant time.
  Rank Count() const { return count_; }
  // Every rank, {0, Count()}.
  Range All() const { return {0, count_}; }

  // The mask at `rank` in ascending order. Throws std::out_of_range unless rank < Count().
  // Places the bits of min(k, n - k) from the top, each step waiting for the one before: one
  // bit a step from a guide (the place from the remainder's leading bits, then one compare), or
  // four places a step where that takes fewer steps (dense masks, on the vector paths). The best
  // of many passes on a busy machine: 4-6 ns up to 3 bits, 15 ns at 6 of 49, 19 ns at 7 of 52,
  // 23 ns at 8 of 64, 63 ns at 16 of 64, 94 ns at 32 of 64. Its tables, shared by every space and
  // built when compiled: 56 KB of guide, 66 KB of counts and 4 KB for the last two bits.
  Mask MaskAt(Rank rank) const;
  // The rank of `mask` in ascending order. Throws std::invalid_argument unless it has exactly k
  // bits, all below bit n. min(k, n - k) independent lookups; on a busy machine 5-13 ns up to
  // 8 of 64 (and 63 of 64), 50-75 ns at 32 of 64.
  Rank RankOfMask(Mask mask) const;

  // Writes the tuple at `rank` in lexicographic order into `tuple`. Throws, writing nothing,
  // std::out_of_range unless rank < Count() and std::invalid_argument unless tuple.size() == k.
  // MaskAt's search, and the numbers packed from the mask by vector where the processor can
  // (AVX-512 VBMI2), else one at a time: 4-7 ns more than MaskAt with packing, about 0.7 ns a
  // number more without.
  void TupleAt(Rank rank, std::span<Number> tuple) const;
  // The rank of `tuple` in lexicographic order. Throws std::invalid_argument unless it is k
  // strictly ascending numbers from 1 to n. k independent lookups; on a busy machine 5-15 ns up
  // to 8 numbers, 60-90 ns at 32 of 64, 160 ns at 63 of 64.
  Rank RankOfTuple(std::span<const Number> tuple) const;

  // The masks at `ranks`, in their order, into `masks`: MaskAt of each, several searched at
  // once so that their steps overlap. Throws, writing nothing, std::invalid_argument unless the
  // spans are the same size and std::out_of_range unless every rank < Count().
  void MasksAt(std::span<const Rank> ranks, std::span<Mask> masks) const;
  // The tuples at `ranks`, k bytes each back to back, into `tuples`: TupleAt of each, searched
  // as MasksAt does. Throws, writing nothing, std::invalid_argument unless tuples.size() is k
  // times ranks.size() and std::out_of_range unless every rank < Count().
  void TuplesAt(std::span<const Rank> ranks, std::span<Number> tuples) const;

  // Throws std::out_of_range unless every rank of `range` is in the space: first + count <=
  // Count(), an empty range at Count() included. Constant time.
  void CheckRange(Range range) const;

 private:
  int n_, k_;
  Rank count_;
};

}  // namespace combobench::combinations
