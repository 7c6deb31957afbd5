#pragma once

// Binomial coefficients and the two orders' ranks, unchecked: Space checks its arguments, and the
// writers only ask for what lies in their space.

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "combobench/combinations/Space.h"

namespace combobench::combinations::detail {

// Zeros before each row of Binomials, which stand for C(n, k) at n < 0: a search may read that
// far below n = 0.
inline constexpr int RowPadding = 8;

// C(n, k) for 0 <= k, n <= 64 at [k][n + RowPadding], by Pascal's rule: sums only, so no
// intermediate overflows (the largest, C(64, 32), fits in 64 bits). By k first, so that a search
// along n reads one line after another; 0 where n < k.
inline constexpr auto Binomials = [] {
  std::array<std::array<std::uint64_t, RowPadding + Space::MaxN + 1>, Space::MaxN + 1> c{};
  for (int n = 0; n <= Space::MaxN; ++n) {
    c[0][RowPadding + n] = 1;
    for (int k = 1; k <= n; ++k)
      c[k][RowPadding + n] = c[k - 1][RowPadding + n - 1] + c[k][RowPadding + n - 1];
  }
  return c;
}();

// C(n, k); 0 where k < 0 or k > n.
constexpr std::uint64_t Binomial(int n, int k) {
  return k < 0 || k > n
             ? 0
             : Binomials[static_cast<std::size_t>(k)][static_cast<std::size_t>(RowPadding + n)];
}

// The rank of `mask` among the masks of as many bits in ascending numeric order: the sum of
// C(bit, j) over its bits, the j-th lowest counted from 1.
inline Rank AscendingRank(Mask mask) {
  Rank rank = 0;
  for (int j = 1; mask != 0; ++j, mask &= mask - 1) rank += Binomial(std::countr_zero(mask), j);
  return rank;
}

// At most 32 bits are placed or ranked: above that, the complement's.
inline constexpr int MaxBits = Space::MaxN / 2;

// For j bits below place 4h + 4 (h = 0..15, j = 0..32) and each value c of the four places from
// 4h, how many masks have a smaller value there: sums of C(4h, j - popcount(c)) over the values
// below c, in ascending order. The value at a remainder is the highest c whose sum fits in it.
// 33 x 16 rows of 16 (66 KB), built when compiled.
alignas(64) inline constexpr auto Nibbles = [] {
  std::array<std::array<std::array<std::uint64_t, 16>, 16>, MaxBits + 1> sums{};
  for (int j = 0; j <= MaxBits; ++j)
    for (int h = 0; h < 16; ++h) {
      std::uint64_t sum = 0;
      for (int c = 0; c < 16; ++c) {
        sums[static_cast<std::size_t>(j)][static_cast<std::size_t>(h)]
            [static_cast<std::size_t>(c)] = sum;
        sum += Binomial(4 * h, j - std::popcount(static_cast<unsigned>(c)));
      }
    }
  return sums;
}();

// How many bits of a mask lie below the top of each of its four places: byte b of `odd` counts
// those below place 8b + 8 (the top of the four from 8b + 4), byte b of `even` those below
// 8b + 4. By sums within the word, with no count instruction, which the portable path lacks.
struct NibbleTops {
  std::uint64_t even, odd;
};
inline NibbleTops TopsOfNibbles(Mask mask) {
  constexpr std::uint64_t Bytes = 0x0101'0101'0101'0101;
  Mask x = mask - (mask >> 1 & 0x5555'5555'5555'5555);
  x = (x & 0x3333'3333'3333'3333) + (x >> 2 & 0x3333'3333'3333'3333);  // a nibble's bits
  // Each byte's bits, then the sums of the bytes up to each: at most 64, no carry between bytes.
  const std::uint64_t odd = ((x + (x >> 4)) & 0x0F * Bytes) * Bytes;
  return {odd - (x >> 4 & 0x0F * Bytes), odd};
}

// The rank of a mask of at most 32 bits below bit n in ascending order, four places at a time:
// the masks below it with the same places above the four from 4h and a smaller value there,
// Nibbles[j][h][value] with j its bits below 4h + 4, summed over h. ceil(n / 4) lookups that do
// not wait for one another, where a bit at a time takes one a bit.
inline Rank NibbleRank(int n, Mask mask) {
  const NibbleTops tops = TopsOfNibbles(mask);
  Rank rank = 0;
  for (int h = 0; h < 16 && 4 * h < n; ++h) {
    const std::uint64_t below = (h % 2 == 0 ? tops.even : tops.odd) >> (8 * (h / 2)) & 0xFF;
    rank += Nibbles[below][static_cast<std::size_t>(h)][mask >> 4 * h & 0xF];
  }
  return rank;
}

// Masks of up to this many bits (or this many left out) are ranked a bit at a time: as few
// lookups as bits. Beyond, four places at a time, whose sixteen lookups measured as fast as a bit
// at a time at about 12 bits, and faster above.
inline constexpr int FewBits = 12;

// The rank of a mask of k of n bits in ascending order, from its complement's rank for k > n / 2,
// whose masks run backwards: at most n / 2 bits ranked. Gathering the sixteen lookups on
// AVX-512 measured as fast in a loop of independent ranks and twice as slow where each rank waits
// for the one before, so there is no vector path.
inline Rank AscendingRankOf(int n, int k, Mask mask) {
  const auto of = [n](int bits, Mask few) {
    return bits <= FewBits ? AscendingRank(few) : NibbleRank(n, few);
  };
  if (2 * k <= n) return of(k, mask);
  return Binomial(n, k) - 1 - of(n - k, mask ^ ~Mask{0} >> (64 - n));
}

// The mask of k bits below bit n at `rank` in ascending numeric order: each bit from the top is
// the highest whose count of masks below it still fits in what is left of the rank. Searched
// eight places at a time, counting without branches the places whose count is too large (they
// stand together at the top): the search's one branch is then mostly taken the same way, where a
// search place by place mispredicts once a bit.
inline Mask AscendingMaskByBits(int n, int k, Rank rank) {
  Mask mask = 0;
  int bit = n;
  for (int j = k; j > 0; --j) {
    if (rank == 0) return mask | ~Mask{0} >> (64 - j);  // the rest are the lowest bits
    if (j == 1) return mask | Mask{1} << rank;          // C(b, 1) = b
    // below[b] = C(b, j), 0 down to b = -RowPadding; C(j - 1, j) = 0 ends the search.
    const std::uint64_t* const below = Binomials[static_cast<std::size_t>(j)].data() + RowPadding;
    for (;;) {
      int over = 0;
      for (int i = 1; i <= RowPadding; ++i) over += below[bit - i] > rank;
      bit -= over + 1;
      if (over < RowPadding) break;
      ++bit;  // all eight too large: the next eight below them
    }
    rank -= below[bit];
    mask |= Mask{1} << bit;
  }
  return mask;
}

// The same, placing at most n / 2 bits: for k > n / 2 the complement's bits, whose masks run
// backwards.
inline Mask AscendingMask(int n, int k, Rank rank) {
  if (2 * k <= n) return AscendingMaskByBits(n, k, rank);
  const Mask all = ~Mask{0} >> (64 - n);
  return all ^ AscendingMaskByBits(n, n - k, Binomial(n, k) - 1 - rank);
}

// Lexicographic order of the k-tuples of 1..n is the ascending order of the masks with bit
// n - a for each number a, read backwards: the smallest number a is the highest bit.

// The tuple of k numbers whose mask in that reversed form is `mask`, into `tuple`.
inline void TupleOfReversedMask(int n, int k, Mask mask, Number* tuple) {
  for (int i = k - 1; i >= 0; --i, mask &= mask - 1)
    tuple[i] = static_cast<Number>(n - std::countr_zero(mask));
}

// The tuple at `rank` in lexicographic order, into `tuple` (k numbers).
inline void LexTuple(int n, int k, Rank rank, Number* tuple) {
  TupleOfReversedMask(n, k, AscendingMask(n, k, Binomial(n, k) - 1 - rank), tuple);
}

// The rank of the ascending tuple of k numbers from 1..n in lexicographic order. Read from the
// table without Binomial's test for k > n: the table holds 0 there, and the test mispredicts at
// each tuple whose last numbers stand at the top.
inline Rank LexRank(int n, int k, const Number* tuple) {
  Rank reversed = 0;
  for (int i = 0; i < k; ++i)
    reversed += Binomials[static_cast<std::size_t>(k - i)]
                         [static_cast<std::size_t>(RowPadding + n - tuple[i])];
  return Binomial(n, k) - 1 - reversed;
}

}  // namespace combobench::combinations::detail
