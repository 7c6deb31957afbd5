// GCC 12 takes the undefined vectors its own AVX-512 shifts, gathers and extracts start from for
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

// Masks of up to this many bits (or with this many left out) are ranked a bit at a time: as few
// lookups as bits, fewer than the sixteen of four places at a time.
constexpr int FewBits = 8;

#if COMBOBENCH_HAS_X86_VECTORS

// Nibbles[below][h][value] for the eight fours of places from 4 * first, gathered: at
// (below * 16 + h) * 16 + value, `below` from byte h / 2 of `counts` (even or odd by lane).
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i EightNibbles(int first, __m512i counts,
                                                                      __m512i bits) {
  const __m512i h =
      _mm512_add_epi64(_mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7), _mm512_set1_epi64(first));
  const __m512i below =
      _mm512_and_si512(_mm512_srlv_epi64(counts, _mm512_slli_epi64(_mm512_srli_epi64(h, 1), 3)),
                       _mm512_set1_epi64(0xFF));
  const __m512i value =
      _mm512_and_si512(_mm512_srlv_epi64(bits, _mm512_slli_epi64(h, 2)), _mm512_set1_epi64(0xF));
  const __m512i at = _mm512_add_epi64(
      _mm512_slli_epi64(_mm512_add_epi64(_mm512_slli_epi64(below, 4), h), 4), value);
  return _mm512_i64gather_epi64(at, Nibbles.data(), 8);
}

// NibbleRank's lookups gathered eight at a time and summed in lanes.
COMBOBENCH_TARGET_AVX512 Rank NibbleRankAvx512(int n, Mask mask) {
  const NibbleTops tops = TopsOfNibbles(mask);
  const __m512i counts =
      _mm512_mask_blend_epi64(0xAA, _mm512_set1_epi64(static_cast<std::int64_t>(tops.even)),
                              _mm512_set1_epi64(static_cast<std::int64_t>(tops.odd)));
  const __m512i bits = _mm512_set1_epi64(static_cast<std::int64_t>(mask));
  __m512i sums = EightNibbles(0, counts, bits);
  if (n > 32) sums = _mm512_add_epi64(sums, EightNibbles(8, counts, bits));
  return static_cast<Rank>(_mm512_reduce_add_epi64(sums));
}

COMBOBENCH_TARGET_AVX2 Rank NibbleRankAvx2(int n, Mask mask) {
  const NibbleTops tops = TopsOfNibbles(mask);
  const __m256i lanes = _mm256_setr_epi64x(0, 1, 2, 3);
  const __m256i counts = _mm256_blend_epi32(_mm256_set1_epi64x(std::int64_t(tops.even)),
                                            _mm256_set1_epi64x(std::int64_t(tops.odd)), 0xCC);
  const __m256i bits = _mm256_set1_epi64x(static_cast<std::int64_t>(mask));
  const __m256i byte = _mm256_set1_epi64x(0xFF), nibble = _mm256_set1_epi64x(0xF);
  const auto* const table = reinterpret_cast<const long long*>(Nibbles.data());
  __m256i sums = _mm256_setzero_si256();
  for (int first = 0; first < 16 && 4 * first < n; first += 4) {
    const __m256i h = _mm256_add_epi64(lanes, _mm256_set1_epi64x(first));
    const __m256i below = _mm256_and_si256(
        _mm256_srlv_epi64(counts, _mm256_slli_epi64(_mm256_srli_epi64(h, 1), 3)), byte);
    const __m256i value =
        _mm256_and_si256(_mm256_srlv_epi64(bits, _mm256_slli_epi64(h, 2)), nibble);
    const __m256i at = _mm256_add_epi64(
        _mm256_slli_epi64(_mm256_add_epi64(_mm256_slli_epi64(below, 4), h), 4), value);
    sums = _mm256_add_epi64(sums, _mm256_i64gather_epi64(table, at, 8));
  }
  const __m128i two =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  return static_cast<Rank>(_mm_cvtsi128_si64(_mm_add_epi64(two, _mm_unpackhi_epi64(two, two))));
}

#endif

using Ranker = Rank (*)(int n, Mask mask);

// The rank of a mask of `bits` <= 32 bits below bit n.
template <Ranker by_nibbles>
COMBOBENCH_FORCE_INLINE Rank RankOfFew(int n, int bits, Mask mask) {
  return bits <= FewBits ? AscendingRank(mask) : by_nibbles(n, mask);
}

// Above n / 2, from the complement's rank, whose masks run backwards.
template <Ranker by_nibbles>
Rank RankOf(int n, int k, Mask mask) {
  if (2 * k <= n) return RankOfFew<by_nibbles>(n, k, mask);
  return Binomial(n, k) - 1 - RankOfFew<by_nibbles>(n, n - k, mask ^ ~Mask{0} >> (64 - n));
}

// The rank of a checked tuple of more than a few numbers, from its reversed mask (bit n - a for
// each number a): the complement's nibbles above n / 2, not a lookup a number.
template <Ranker by_nibbles>
COMBOBENCH_FORCE_INLINE Rank TupleRank(int n, int k, Mask reversed) {
  return Binomial(n, k) - 1 - RankOf<by_nibbles>(n, k, reversed);
}

template <Ranker by_nibbles>
std::optional<Rank> LexRankScalar(int n, int k, const Number* tuple) {
  // Without a branch a number, which mispredicted at every tuple.
  bool ascending = tuple[0] >= 1 && tuple[k - 1] <= n;
  for (int i = 1; i < k; ++i) ascending &= tuple[i - 1] < tuple[i];
  if (!ascending) return std::nullopt;
  if (k <= FewBits) return LexRank(n, k, tuple);
  Mask reversed = 0;
  for (int i = 0; i < k; ++i) reversed |= Mask{1} << (n - tuple[i]);
  return TupleRank<by_nibbles>(n, k, reversed);
}

#if COMBOBENCH_HAS_X86_VECTORS

// A bit at each of sixteen places (bytes), in eight lanes; none for a place past 63.
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i SixteenBits(__m128i places) {
  const __m512i one = _mm512_set1_epi64(1);
  return _mm512_or_si512(
      _mm512_sllv_epi64(one, _mm512_cvtepu8_epi64(places)),
      _mm512_sllv_epi64(one, _mm512_cvtepu8_epi64(_mm_unpackhi_epi64(places, places))));
}

// The tuple checked in one compare with itself a byte on (each number below the next) and one
// of every number with 1..n, loaded under a mask of its k bytes; its reversed mask built eight
// numbers at a time, a shift of 1 a lane.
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
  // n - a a byte; 255 past the k numbers, a shift that leaves no bit.
  const __m512i places = _mm512_mask_sub_epi8(_mm512_set1_epi8(-1), all, n_bytes, numbers);
  __m512i bits = SixteenBits(_mm512_castsi512_si128(places));
  if (k > 16) bits = _mm512_or_si512(bits, SixteenBits(_mm512_extracti32x4_epi32(places, 1)));
  if (k > 32) bits = _mm512_or_si512(bits, SixteenBits(_mm512_extracti32x4_epi32(places, 2)));
  if (k > 48) bits = _mm512_or_si512(bits, SixteenBits(_mm512_extracti32x4_epi32(places, 3)));
  return TupleRank<NibbleRankAvx512>(n, k, static_cast<Mask>(_mm512_reduce_or_epi64(bits)));
}

#endif

}  // namespace

Rank AscendingRankOn(VectorPath path, int n, int k, Mask mask) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512) return RankOf<NibbleRankAvx512>(n, k, mask);
  if (path == VectorPath::Avx2) return RankOf<NibbleRankAvx2>(n, k, mask);
#else
  (void)path;
#endif
  return RankOf<NibbleRank>(n, k, mask);
}

Rank AscendingRankFast(int n, int k, Mask mask) {
  static const VectorPath path = FastestPath();
  return AscendingRankOn(path, n, k, mask);
}

std::optional<Rank> LexRankOn(VectorPath path, int n, int k, const Number* tuple) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512) return LexRankAvx512(n, k, tuple);
  if (path == VectorPath::Avx2) return LexRankScalar<NibbleRankAvx2>(n, k, tuple);
#else
  (void)path;
#endif
  return LexRankScalar<NibbleRank>(n, k, tuple);
}

std::optional<Rank> LexRankFast(int n, int k, const Number* tuple) {
  static const VectorPath path = FastestPath();
  return LexRankOn(path, n, k, tuple);
}

}  // namespace combobench::combinations::detail
