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
  // where that takes more steps (dense masks) six places a step on AVX-512, four elsewhere; the
  // places below 16 in one lookup, and so any space of up to 16 numbers. The best of many passes
  // of calls in a loop (Zen 5 at 4.5 GHz, load 4-5): 3 ns up to 3 bits, 11 ns at 6 of 49, 16 ns
  // at 8 of 64, 42 ns at 16 of 64, 20 ns at 20 of 40, 46 ns at 32 of 64; each call waiting for
  // the one before, 19, 27, 52, 34 and 62 ns. Its tables, shared by every space and built when
  // compiled: 56 KB of guide, 66 and 132 KB of counts, 128 KB for the last 16 places and 4 KB
  // for the last two bits.
  Mask MaskAt(Rank rank) const;
  // The rank of `mask` in ascending order. Throws std::invalid_argument unless it has exactly k
  // bits, all below bit n. Independent lookups: one a bit up to 12 bits (or 12 left out), else
  // ceil(n / 4), one for each four places. On a busy machine 4-13 ns for any k of n <= 64, as
  // much when each call waits for the one before.
  Rank RankOfMask(Mask mask) const;

  // Writes the tuple at `rank` in lexicographic order into `tuple`. Throws, writing nothing,
  // std::out_of_range unless rank < Count() and std::invalid_argument unless tuple.size() == k.
  // MaskAt's search, and the numbers packed from the mask by vector where the processor can
  // (AVX-512 VBMI2), else one at a time: 4-8 ns more than MaskAt with packing, about 0.3 ns a
  // number more without (0.5 ns on the portable path).
  void TupleAt(Rank rank, std::span<Number> tuple) const;
  // The rank of `tuple` in lexicographic order. Throws std::invalid_argument unless it is k
  // strictly ascending numbers from 1 to n. Independent lookups: one a number up to n / 2
  // (gathered on AVX-512), else RankOfMask's of the numbers left out; on AVX-512 the numbers
  // checked and their mask built by vector. On a busy machine 8-11 ns up to 12 numbers, 11-18
  // ns at 16 and 32 of 64, 9-17 ns from 56 of 64 up; 24-27 ns at 24 and 40 of 64.
  Rank RankOfTuple(std::span<const Number> tuple) const;

  // The masks at `ranks`, in their order, into `masks`: MaskAt of each, eight searched in lock
  // step so that their chains of steps overlap (from about 15 of 64 four places a step on AVX-512
  // and AVX2, else a bit a step), the rest one by one. Throws, writing nothing,
  // std::invalid_argument unless the spans are the same size and each begins on an 8-byte
  // boundary, and std::out_of_range unless every rank < Count(). Per mask (Zen 5, load 4-7): 5-6 ns at 6 of 49, 12 ns at 12 of 64, 14-15 ns
  // at 16 to 32 of 64, 7-8 ns at 20 of 40 (AVX2 about 1 ns more; the portable path 17 ns at 16
  // and 35 ns at 32 of 64; MaskAt in a loop: 11, 29, 45-53, 20 ns).
  void MasksAt(std::span<const Rank> ranks, std::span<Mask> masks) const;
  // The tuples at `ranks`, k bytes each back to back, into `tuples`: TupleAt of each, searched
  // as MasksAt does. Throws, writing nothing, std::invalid_argument unless tuples.size() is k
  // times ranks.size() and `ranks` begins on an 8-byte boundary, and std::out_of_range unless
  // every rank < Count(). About 1-2 ns a tuple
  // more than MasksAt where packed by vector (AVX-512 VBMI2), else the less of about 0.3 ns a
  // number and 4 to 6 ns from a table of bytes (AVX2 at 32 of 64: 20 ns a tuple).
  void TuplesAt(std::span<const Rank> ranks, std::span<Number> tuples) const;

  // Throws std::out_of_range unless every rank of `range` is in the space: first + count <=
  // Count(), an empty range at Count() included. Constant time.
  void CheckRange(Range range) const;

 private:
  int n_, k_;
  Rank count_;
};

}  // namespace combobench::combinations
