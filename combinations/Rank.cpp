// GCC 12 takes the undefined vectors its own AVX-512 shifts, gathers and extracts start from
// uninitialised values (its bug 105593, fixed in later releases): not this file's, so not shown.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <bit>
#include <cstdint>
#include <optional>

#include "Ranking.h"
#include "combobench/combinations/detail/Unrank.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/VectorTarget.h"

namespace combobench::combinations::detail {
namespace {

// The rank of a checked tuple of more than n / 2 numbers, from its reversed mask (bit n - a for
// each number a): its complement's rank, sixteen lookups at most, not one a number.
Rank TupleRank(int n, int k, Mask reversed) {
  return Binomial(n, k) - 1 - AscendingRankOf(n, k, reversed);
}

std::optional<Rank> LexRankScalar(int n, int k, const Number* tuple) {
  // Without a branch a number, which mispredicted at every tuple.
  bool ascending = tuple[0] >= 1 && tuple[k - 1] <= n;
  for (int i = 1; i < k; ++i) ascending &= tuple[i - 1] < tuple[i];
  if (!ascending) return std::nullopt;
  // Up to n / 2 numbers a lookup each, which measured faster here than building the mask.
  if (2 * k <= n) return LexRank(n, k, tuple);
  Mask reversed = 0;
  for (int i = 0; i < k; ++i) reversed |= Mask{1} << (n - tuple[i]);
  return TupleRank(n, k, reversed);
}

#if COMBOBENCH_HAS_X86_VECTORS

// A bit at each of sixteen places (bytes), in eight lanes; none for a place past 63.
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i SixteenBits(__m128i places) {
  const __m512i one = _mm512_set1_epi64(1);
  return _mm512_or_si512(
      _mm512_sllv_epi64(one, _mm512_cvtepu8_epi64(places)),
      _mm512_sllv_epi64(one, _mm512_cvtepu8_epi64(_mm_unpackhi_epi64(places, places))));
}

constexpr int Row = RowPadding + Space::MaxN + 1;  // of Binomials

// The sum of the counts in Binomials at the sixteen places `at` whose lanes are below `live`,
// gathered eight at a time, in lanes.
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i SixteenCounts(__m512i at, int live) {
  const auto* const table = reinterpret_cast<const long long*>(Binomials.data());
  const unsigned lanes = live >= 16 ? 0xFFFF : (1u << live) - 1;
  const __m512i zero = _mm512_setzero_si512();
  return _mm512_add_epi64(_mm512_mask_i32gather_epi64(zero, static_cast<__mmask8>(lanes),
                                                      _mm512_castsi512_si256(at), table, 8),
                          _mm512_mask_i32gather_epi64(zero, static_cast<__mmask8>(lanes >> 8),
                                                      _mm512_extracti64x4_epi64(at, 1), table, 8));
}

COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i Lanes() {
  return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// LexRank's lookups, C(n - a, k - i) for the number a at i, gathered: the k <= 32 numbers of
// `numbers` (bytes).
COMBOBENCH_TARGET_AVX512 Rank LexRankGathered(int n, int k, __m512i numbers) {
  // (k - i) * Row + RowPadding + n - a
  const __m512i first = _mm512_sub_epi32(_mm512_set1_epi32(k * Row + RowPadding + n),
                                         _mm512_mullo_epi32(Lanes(), _mm512_set1_epi32(Row)));
  __m512i sums = SixteenCounts(
      _mm512_sub_epi32(first, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(numbers))), k);
  if (k > 16)
    sums = _mm512_add_epi64(
        sums,
        SixteenCounts(_mm512_sub_epi32(_mm512_sub_epi32(first, _mm512_set1_epi32(16 * Row)),
                                       _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(numbers, 1))),
                      k - 16));
  return Binomial(n, k) - 1 - static_cast<Rank>(_mm512_reduce_add_epi64(sums));
}

// The tuple checked in one compare with itself a byte on (each number below the next) and one
// of every number with 1..n, loaded under a mask of its k bytes. Up to n / 2 numbers, their
// lookups gathered; above, the reversed mask built eight numbers at a time, a shift of 1 a lane,
// for the complement's rank (at most n / 2 bits). The complement's places packed by VBMI2 and
// their counts gathered measured slower than its nibbles at 40 of 64.
COMBOBENCH_TARGET_AVX512 std::optional<Rank> LexRankAvx512(int n, int k, const Number* tuple) {
  const __mmask64 all = ~std::uint64_t{0} >> (64 - k), pairs = all >> 1;
  const __m512i numbers = _mm512_maskz_loadu_epi8(all, tuple);
  const __m512i next = _mm512_maskz_loadu_epi8(pairs, tuple + 1);
  const __m512i n_bytes = _mm512_set1_epi8(static_cast<char>(n));
  // a - 1 < n, unsigned: 1 <= a <= n.
  const __mmask64 inside =
      _mm512_mask_cmplt_epu8_mask(all, _mm512_sub_epi8(numbers, _mm512_set1_epi8(1)), n_bytes);
  const __mmask64 rising = _mm512_mask_cmplt_epu8_mask(pairs, numbers, next);
  if (inside != all || rising != pairs) return std::nullopt;
  if (k <= FewBits) return LexRank(n, k, tuple);
  if (2 * k <= n) return LexRankGathered(n, k, numbers);
  // n - a a byte; 255 past the k numbers, a shift that leaves no bit.
  const __m512i places = _mm512_mask_sub_epi8(_mm512_set1_epi8(-1), all, n_bytes, numbers);
  __m512i bits = SixteenBits(_mm512_castsi512_si128(places));
  if (k > 16) bits = _mm512_or_si512(bits, SixteenBits(_mm512_extracti32x4_epi32(places, 1)));
  if (k > 32) bits = _mm512_or_si512(bits, SixteenBits(_mm512_extracti32x4_epi32(places, 2)));
  if (k > 48) bits = _mm512_or_si512(bits, SixteenBits(_mm512_extracti32x4_epi32(places, 3)));
  return TupleRank(n, k, static_cast<Mask>(_mm512_reduce_or_epi64(bits)));
}

#endif

}  // namespace

std::optional<Rank> LexRankOn(VectorPath path, int n, int k, const Number* tuple) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512) return LexRankAvx512(n, k, tuple);
  if (path == VectorPath::Avx2) return LexRankScalar(n, k, tuple);
#else
  (void)path;
#endif
  return LexRankScalar(n, k, tuple);
}

std::optional<Rank> LexRankFast(int n, int k, const Number* tuple) {
  static const VectorPath path = FastestPath();
  return LexRankOn(path, n, k, tuple);
}

}  // namespace combobench::combinations::detail
