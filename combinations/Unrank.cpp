#include "combobench/combinations/detail/Unrank.h"

#include <array>
#include <bit>
#include <cstdint>

#include "Ranking.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/VectorTarget.h"

namespace combobench::combinations::detail {
namespace {

// At most 32 bits are placed: above that, the complement's.
constexpr int MaxBits = Space::MaxN / 2;

// C(b, j) for b = 0..63 at [j][b], a row of eight cache lines per j: the vector search compares
// the rank with every place of a row at once, none of it waiting for the other.
alignas(64) constexpr auto Rows = [] {
  std::array<std::array<std::uint64_t, Space::MaxN>, MaxBits + 1> rows{};
  for (int j = 0; j <= MaxBits; ++j)
    for (int b = 0; b < Space::MaxN; ++b)
      rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(b)] = Binomial(b, j);
  return rows;
}();

#if COMBOBENCH_HAS_X86_VECTORS

// Each bit from the top is at the highest place b with C(b, j) <= rank; places above the last
// bit need no bound, since what is left of the rank is below C(that bit, j). The row rises from
// zeros, so the places that fit are the lowest ones, and their count less one is the place.
COMBOBENCH_TARGET_AVX512 Mask BitsAvx512(int k, Rank rank) {
  Mask mask = 0;
  for (int j = k; j > 1; --j) {
    const std::uint64_t* const row = Rows[static_cast<std::size_t>(j)].data();
    const __m512i r = _mm512_set1_epi64(static_cast<long long>(rank));
    std::uint64_t fits = 0;
    for (int i = 0; i < 8; ++i)
      fits |= std::uint64_t{_mm512_cmple_epu64_mask(_mm512_load_si512(row + 8 * i), r)} << 8 * i;
    const int bit = std::popcount(fits) - 1;
    rank -= row[bit];
    mask |= Mask{1} << bit;
  }
  return mask | Mask{1} << rank;  // C(b, 1) = b
}

// The same with signed compares (every count is below 2^63), the sixteen results packed to two
// bytes a place before they are counted.
COMBOBENCH_TARGET_AVX2 Mask BitsAvx2(int k, Rank rank) {
  Mask mask = 0;
  for (int j = k; j > 1; --j) {
    const std::uint64_t* const row = Rows[static_cast<std::size_t>(j)].data();
    const __m256i r = _mm256_set1_epi64x(static_cast<long long>(rank));
    __m256i over[16];
    for (int i = 0; i < 16; ++i)
      over[i] =
          _mm256_cmpgt_epi64(_mm256_load_si256(reinterpret_cast<const __m256i*>(row + 4 * i)), r);
    int above = 0;
    for (int i = 0; i < 4; ++i) {
      const __m256i a = _mm256_packs_epi32(over[4 * i], over[4 * i + 1]);
      const __m256i b = _mm256_packs_epi32(over[4 * i + 2], over[4 * i + 3]);
      above += std::popcount(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(a, b))));
    }
    const int bit = Space::MaxN - 1 - above / 2;
    rank -= row[bit];
    mask |= Mask{1} << bit;
  }
  return mask | Mask{1} << rank;
}

#endif

using Bits = Mask (*)(int k, Rank rank);

template <Bits bits>
Mask Complemented(int n, int k, Rank rank) {
  if (2 * k <= n) return bits(k, rank);
  const Mask all = ~Mask{0} >> (64 - n);
  return all ^ bits(n - k, Binomial(n, k) - 1 - rank);
}

// The vector search compares a whole row for each bit, where the scalar one mostly reads eight
// places: it wins while the bits are few and far apart (2 of 64 about 8 times faster, 6 of 49
// about 1.5 times), and loses beyond eight bits (32 of 64 about 1.7 times slower).
constexpr int MaxVectorBits = 8;

// k = n leaves no bit to place: its one mask is all of them.
template <Bits bits>
Mask Unrank(int n, int k, Rank rank) {
  if (k == n) return ~Mask{0} >> (64 - n);
  if (k > MaxVectorBits && n - k > MaxVectorBits) return AscendingMask(n, k, rank);
  return Complemented<bits>(n, k, rank);
}

}  // namespace

Mask AscendingMaskOn(VectorPath path, int n, int k, Rank rank) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512) return Unrank<BitsAvx512>(n, k, rank);
  if (path == VectorPath::Avx2) return Unrank<BitsAvx2>(n, k, rank);
#else
  (void)path;
#endif
  return AscendingMask(n, k, rank);
}

Mask AscendingMaskFast(int n, int k, Rank rank) {
  static const VectorPath path = FastestPath();
  return AscendingMaskOn(path, n, k, rank);
}

}  // namespace combobench::combinations::detail
