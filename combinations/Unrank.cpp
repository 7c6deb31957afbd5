#include "combobench/combinations/detail/Unrank.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "Ranking.h"
#include "UnrankTables.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/VectorTarget.h"

namespace combobench::combinations::detail {
namespace {

// Sparse masks are unranked a bit at a time, each bit found in one step from a guide; dense ones
// six places at a time on AVX-512 and four elsewhere; the last sixteen places of either in one
// lookup. Each step waits for the one before, so the step count is the cost.

// --- A bit at a time ---

// The k <= 32 bits from the top: each the guide's place or the next, told by one compare with
// the next place's count, and the last two from a table; with `tail`, all that are left from
// Tail once they lie below place 16 (the remainder below C(16, j)). The compiler makes the
// compare a branch, which fails about half the time and still measured faster than arithmetic
// that waits for the compare: while the guess holds, the next bit's search starts before the
// compare ends.
template <bool tail>
Mask GuidedBits(int k, Rank rank) {
  if (k == 1) return Mask{1} << rank;  // C(b, 1) = b
  Mask mask = 0;
  for (int j = k; j > 2; --j) {
    if (tail && rank < Binomials[static_cast<std::size_t>(j)][RowPadding + TailPlaces])
      return mask | TailBits(j, rank);
    const int place = Guide[static_cast<std::size_t>(j)][static_cast<std::size_t>(Bucket(rank))];
    const std::uint64_t* const counts =
        Binomials[static_cast<std::size_t>(j)].data() + RowPadding + place;
    const std::uint64_t at = counts[0], next = counts[1];
    const bool up = rank >= next;
    rank -= up ? next : at;
    mask |= Mask{1} << (place + up);
  }
  const unsigned pair = Pairs[static_cast<std::size_t>(rank)];
  return mask | Mask{1} << (pair >> 8) | Mask{1} << (pair & 0xFF);
}

// --- Four places at a time ---

// The bits of a value of four places, from a nibble of counts: no count instruction, which the
// portable path lacks.
constexpr int PopcountOfNibble(unsigned value) {
  return static_cast<int>(0x4332'3221'3221'2110 >> 4 * value & 0xF);
}

// Keeps the compiler from folding a tree of sums back into a chain of adds, which it did, one add
// waiting for the next.
#if defined(__GNUC__)
#define COMBOBENCH_KEEP(value) asm("" : "+r"(value))
#else
#define COMBOBENCH_KEEP(value) (void)(value)
#endif

// The k <= 32 bits of n places, the four places from 4h down to 16 in turn, then the last
// sixteen from Tail. A step's value is the count of its 16 sums at most the remainder, less one:
// 16 compares that do not wait for one another, the sign of rank - sum (1 where the sum is too
// large; both below 2^63) summed as a tree. On AVX2 they measured faster than a vector compare,
// whose trips between the general and the vector registers cost more than the compares (6.5 ns
// a step against 5.1); the portable path had no such step. The value's bits set the next step's
// sums, which stand at j' = j - popcount(value). With no bit left (j = 0), every value but 0 has an
// empty block, so the rest come out 0.
Mask ByNibbles(int n, int k, Rank rank) {
  Mask mask = 0;
  int j = k;
  for (int h = (n + 3) / 4 - 1; h >= TailPlaces / 4; --h) {
    const std::uint64_t* const sums =
        Nibbles[static_cast<std::size_t>(j)][static_cast<std::size_t>(h)].data();
    std::uint64_t over[8];
    for (int c = 0; c < 8; ++c) {
      over[c] = ((rank - sums[c]) >> 63) + ((rank - sums[c + 8]) >> 63);
      COMBOBENCH_KEEP(over[c]);
    }
    for (int c = 0; c < 4; ++c) {
      over[c] += over[c + 4];
      COMBOBENCH_KEEP(over[c]);
    }
    const auto too_large = static_cast<unsigned>((over[0] + over[1]) + (over[2] + over[3]));
    const unsigned value = 15 - too_large;
    rank -= sums[value];
    mask |= Mask{value} << 4 * h;
    j -= 4 - PopcountOfNibble(too_large);  // the bits of 15 - x are those x lacks
  }
  return mask | TailBits(j, rank);
}

#if COMBOBENCH_HAS_X86_VECTORS

// The k <= 32 bits of n places, six places at a time from the top window that holds a place
// below n, then the last sixteen from Tail: the 64 sums of a window compared at once, the count
// of those that fit being the value. A step took about 7 ns against a nibble step's 5.5: two
// thirds of the steps for a third more a step. A window reaching past n is safe: a value with a
// bit there has more masks below it than there are ranks.
COMBOBENCH_TARGET_AVX512 Mask SextetsAvx512(int n, int k, Rank rank) {
  Mask mask = 0;
  int j = k;
  for (int w = (n - TailPlaces - 1) / SextetWidth; w >= 0 && n > TailPlaces; --w) {
    const std::uint64_t* const sums =
        SextetSums[static_cast<std::size_t>(j)][static_cast<std::size_t>(w)].data();
    const __m512i r = _mm512_set1_epi64(static_cast<long long>(rank));
    __mmask8 fit[8];
    for (int q = 0; q < 8; ++q)
      fit[q] = _mm512_cmple_epu64_mask(_mm512_load_si512(sums + 8 * q), r);
    // Joined in mask registers, as FitsAvx512 does.
    const __mmask64 all = _mm512_kunpackd(
        _mm512_kunpackw(_mm512_kunpackb(fit[7], fit[6]), _mm512_kunpackb(fit[5], fit[4])),
        _mm512_kunpackw(_mm512_kunpackb(fit[3], fit[2]), _mm512_kunpackb(fit[1], fit[0])));
    const int value = std::popcount(_cvtmask64_u64(all)) - 1;
    rank -= sums[value];
    mask |= Mask(static_cast<unsigned>(value)) << (TailPlaces + SextetWidth * w);
    j -= std::popcount(static_cast<unsigned>(value));
  }
  return mask | TailBits(j, rank);
}

COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE int FitsAvx512(const std::uint64_t* sums,
                                                                Rank rank) {
  const __m512i r = _mm512_set1_epi64(static_cast<long long>(rank));
  // Both halves joined in a mask register: GCC 12 spilled a half's byte and reloaded it as a
  // word, with three bytes of garbage, when an instrumented build called out between them.
  const __mmask16 both = _mm512_kunpackb(_mm512_cmple_epu64_mask(_mm512_load_si512(sums + 8), r),
                                         _mm512_cmple_epu64_mask(_mm512_load_si512(sums), r));
  return std::popcount(static_cast<unsigned>(_mm512_mask2int(both)));
}

// Signed compares: every sum is below 2^63. The sums too large, counted from a byte a sum.
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE int FitsAvx2(const std::uint64_t* sums, Rank rank) {
  const __m256i r = _mm256_set1_epi64x(static_cast<long long>(rank));
  const auto* const quads = reinterpret_cast<const __m256i*>(sums);
  const __m256i a = _mm256_packs_epi32(_mm256_cmpgt_epi64(_mm256_load_si256(quads), r),
                                       _mm256_cmpgt_epi64(_mm256_load_si256(quads + 1), r));
  const __m256i b = _mm256_packs_epi32(_mm256_cmpgt_epi64(_mm256_load_si256(quads + 2), r),
                                       _mm256_cmpgt_epi64(_mm256_load_si256(quads + 3), r));
  const int above =
      std::popcount(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(a, b))));
  return 16 - above / 2;
}

#endif

// In lock step, eight lanes, a nibble step cost about what a bit step did (1.1 to 1.2 ns a
// lane): nibbles where their ceil(n / 4) - 4 steps and the lookup are fewer than the k - 2 bit
// steps and the pair (from 15 of 64, 12 of 49, 8 of 33 on).
bool Dense(int n, int k) { return (n + 3) / 4 - 3 < k - 1; }

// The steps of `width` places above the last sixteen.
constexpr int WideSteps(int n, int width) {
  return n > TailPlaces ? (n - TailPlaces + width - 1) / width : 0;
}

// A single call, each waiting for the one before (Zen 5 at 4.5 GHz): a bit step took about 3.9
// ns, a step of `width` places `tenths` tenths of a nanosecond, the last bits' lookups about the
// same. Wide steps where they beat the k - 2 bit steps.
template <int width, int tenths>
bool WidePays(int n, int k) {
  return tenths * WideSteps(n, width) < 39 * (k - 2);
}

// Bits left for the tail where k of n bits have about 3 below place 16 (from 12 of 64): at 16 of
// 64 about 4, 59 to 52 ns a call waiting for the one before and 46 to 42 ns in a loop. With
// fewer, the branch that ends the search, failing once a call, cost about what it saved: at 6 of
// 33 19 to 17 ns waiting, but a tuple 15 to 17 ns in a loop.
bool TailPays(int n, int k) { return 16 * k >= 3 * n; }

using Search = Mask (*)(int n, int k, Rank rank);
using Pays = bool (*)(int n, int k);

// Up to 16 places, any k: one lookup. k = n leaves no bit to place: its one mask is all of them.
// Above n / 2, the complement's bits, whose masks run backwards. Then `wide` steps where they
// pay, else a bit at a time.
template <Search wide, Pays pays>
Mask Unrank(int n, int k, Rank rank) {
  if (n <= TailPlaces) return TailBits(k, rank);
  const Mask all = ~Mask{0} >> (64 - n);
  if (k == n) return all;
  Mask flip = 0;
  if (2 * k > n) {
    rank = Binomial(n, k) - 1 - rank;
    k = n - k;
    flip = all;
  }
  if (pays(n, k)) return flip ^ wide(n, k, rank);
  return flip ^ (TailPays(n, k) ? GuidedBits<true>(k, rank) : GuidedBits<false>(k, rank));
}

// Six places a step on AVX-512 (about 7.3 ns each), four elsewhere (5.1 ns): from 10 of 40 and
// 17 of 64 (18 elsewhere) on.
#if COMBOBENCH_HAS_X86_VECTORS
constexpr Search UnrankAvx512 = Unrank<SextetsAvx512, WidePays<SextetWidth, 73>>;
#endif
constexpr Search UnrankElsewhere = Unrank<ByNibbles, WidePays<4, 51>>;

// --- Many ranks at once ---

// Ranks unranked together, in lock step: their chains do not wait for one another, so one's
// loads and compares fill the others' waits. Four left the steps waiting on one another's chains
// (at 32 of 64 21 ns a mask against 14), twelve or more ran out of registers.
constexpr int Lanes = 8;

// GuidedBits for Lanes remainders, the compare without a branch: in lock step a branch a lane
// would fail half the time and throw away the other lanes' work with its own.
COMBOBENCH_FORCE_INLINE void GuidedBitsTogether(int k, const Rank (&ranks)[Lanes],
                                                Mask (&masks)[Lanes]) {
  // Copies of their own, which the compiler keeps in registers: through the references every
  // store could alias the next lane's load.
  Rank rank[Lanes];
  Mask mask[Lanes];
  for (int l = 0; l < Lanes; ++l) rank[l] = ranks[l], mask[l] = 0;
  if (k == 1) {
    for (int l = 0; l < Lanes; ++l) masks[l] = Mask{1} << rank[l];
    return;
  }
  for (int j = k; j > 2; --j) {
    const std::uint8_t* const guide = Guide[static_cast<std::size_t>(j)].data();
    const std::uint64_t* const counts = Binomials[static_cast<std::size_t>(j)].data() + RowPadding;
    for (int l = 0; l < Lanes; ++l) {
      const int place = guide[Bucket(rank[l])];
      const std::uint64_t at = counts[place], next = counts[place + 1];
      const std::uint64_t up = rank[l] >= next;
      rank[l] -= at ^ ((at ^ next) & (0 - up));
      mask[l] |= Mask{1} << (place + static_cast<int>(up));
    }
  }
  for (int l = 0; l < Lanes; ++l) {
    const unsigned pair = Pairs[static_cast<std::size_t>(rank[l])];
    masks[l] = mask[l] | Mask{1} << (pair >> 8) | Mask{1} << (pair & 0xFF);
  }
}

// ByNibbles for Lanes remainders, the last sixteen places of each from Tail.
template <class Fits>
COMBOBENCH_FORCE_INLINE void ByNibblesTogether(int n, int k, const Rank (&ranks)[Lanes],
                                               Mask (&masks)[Lanes], Fits fits) {
  Rank rank[Lanes];
  Mask mask[Lanes];
  int j[Lanes];
  for (int l = 0; l < Lanes; ++l) rank[l] = ranks[l], mask[l] = 0, j[l] = k;
  for (int h = (n + 3) / 4 - 1; h >= TailPlaces / 4; --h)
    for (int l = 0; l < Lanes; ++l) {
      const std::uint64_t* const sums =
          Nibbles[static_cast<std::size_t>(j[l])][static_cast<std::size_t>(h)].data();
      const int value = fits(sums, rank[l]) - 1;
      rank[l] -= sums[value];
      mask[l] |= Mask(static_cast<unsigned>(value)) << 4 * h;
      j[l] -= std::popcount(static_cast<unsigned>(value));
    }
  for (int l = 0; l < Lanes; ++l) masks[l] = mask[l] | TailBits(j[l], rank[l]);
}

using Together = void (*)(int n, int k, const Rank (&rank)[Lanes], Mask (&mask)[Lanes]);

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX512 void NibblesTogetherAvx512(int n, int k, const Rank (&rank)[Lanes],
                                                    Mask (&mask)[Lanes]) {
  ByNibblesTogether(n, k, rank, mask,
                    [](auto... a) COMBOBENCH_TARGET_AVX512 { return FitsAvx512(a...); });
}
COMBOBENCH_TARGET_AVX2 void NibblesTogetherAvx2(int n, int k, const Rank (&rank)[Lanes],
                                                Mask (&mask)[Lanes]) {
  ByNibblesTogether(n, k, rank, mask,
                    [](auto... a) COMBOBENCH_TARGET_AVX2 { return FitsAvx2(a...); });
}
#endif

// Unrank for `count` ranks: Lanes at a time, dense ones by `nibbles` where there is one, then
// the rest one by one. A loop for each, so that the guided lanes, which no call sees, stay in
// registers.
template <Search single, Together nibbles>
void UnrankMany(int n, int k, const Rank* ranks, Mask* masks, std::size_t count) {
  std::size_t i = 0;
  if (k < n) {
    const bool backwards = 2 * k > n;
    const int bits = backwards ? n - k : k;
    const Rank last = Binomial(n, k) - 1;
    const Mask flip = backwards ? ~Mask{0} >> (64 - n) : 0;
    const auto lock_step = [&](auto search) {
      for (; i + Lanes <= count; i += Lanes) {
        Rank rank[Lanes];
        Mask mask[Lanes];
        for (int l = 0; l < Lanes; ++l) rank[l] = backwards ? last - ranks[i + l] : ranks[i + l];
        search(rank, mask);
        for (int l = 0; l < Lanes; ++l) masks[i + l] = flip ^ mask[l];
      }
    };
    if (nibbles != nullptr && Dense(n, bits))
      lock_step(
          [&](const Rank(&rank)[Lanes], Mask(&mask)[Lanes]) { nibbles(n, bits, rank, mask); });
    else
      lock_step([&](const Rank(&rank)[Lanes], Mask(&mask)[Lanes]) {
        GuidedBitsTogether(bits, rank, mask);
      });
  }
  for (; i < count; ++i) masks[i] = single(n, k, ranks[i]);
}

}  // namespace

Mask AscendingMaskOn(VectorPath path, int n, int k, Rank rank) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512) return UnrankAvx512(n, k, rank);
#else
  (void)path;
#endif
  return UnrankElsewhere(n, k, rank);
}

Mask AscendingMaskFast(int n, int k, Rank rank) {
  static const VectorPath path = FastestPath();
  return AscendingMaskOn(path, n, k, rank);
}

void AscendingMasksOn(VectorPath path, int n, int k, const Rank* ranks, Mask* masks,
                      std::size_t count) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512)
    return UnrankMany<UnrankAvx512, NibblesTogetherAvx512>(n, k, ranks, masks, count);
  if (path == VectorPath::Avx2)
    return UnrankMany<UnrankElsewhere, NibblesTogetherAvx2>(n, k, ranks, masks, count);
#else
  (void)path;
#endif
  UnrankMany<UnrankElsewhere, nullptr>(n, k, ranks, masks, count);
}

void AscendingMasksFast(int n, int k, const Rank* ranks, Mask* masks, std::size_t count) {
  static const VectorPath path = FastestPath();
  AscendingMasksOn(path, n, k, ranks, masks, count);
}

namespace {

#if COMBOBENCH_HAS_X86_VECTORS

// Whether the processor packs bytes by a mask and permutes them (VBMI2 and VBMI, beside the
// AVX-512 path's own).
bool PacksBytes() {
  return __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx512vbmi");
}

// The numbers of the reversed mask's bits packed from the lowest, which come out descending,
// turned round, and the k of them stored under a mask: no loop over the numbers, which cost
// about 0.7 ns each at 63 of 64.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2"))) void
TupleByPacking(int n, int k, Mask reversed, Number* tuple) {
  static constexpr auto Places = [] {
    std::array<char, 64> places{};
    for (int p = 0; p < 64; ++p) places[static_cast<std::size_t>(p)] = static_cast<char>(p);
    return places;
  }();
  const __m512i places = _mm512_loadu_si512(Places.data());
  const __m512i numbers = _mm512_sub_epi8(_mm512_set1_epi8(static_cast<char>(n)), places);
  const __m512i descending = _mm512_maskz_compress_epi8(reversed, numbers);
  const __m512i back = _mm512_sub_epi8(_mm512_set1_epi8(static_cast<char>(k - 1)), places);
  const __mmask64 first = ~std::uint64_t{0} >> (64 - k);
  const __m512i ascending = _mm512_maskz_permutexvar_epi8(first, back, descending);
  _mm512_mask_storeu_epi8(tuple, first, ascending);
}

// One number a bit with the path's bit instructions (TZCNT, BLSR): a number took about 0.5 ns
// with the portable BSF and its test for zero, 0.3 ns with them (63 of 64 a tuple 34 to 24 ns).
// Up to four numbers the call out of line cost what they saved (2 of 64 5.2 to 5.8 ns).
COMBOBENCH_TARGET_AVX2 void TupleByBitsAvx2(int n, int k, Mask reversed, Number* tuple) {
  TupleOfReversedMask(n, k, reversed, tuple);
}

#endif

// The tuple of a reversed mask, packed by vector where the path and the processor can.
void PackTuple(VectorPath path, int n, int k, Mask reversed, Number* tuple) {
#if COMBOBENCH_HAS_X86_VECTORS
  static const bool packs = PacksBytes();
  if (path == VectorPath::Avx512 && packs) return TupleByPacking(n, k, reversed, tuple);
  if (path != VectorPath::Portable && k > 4) return TupleByBitsAvx2(n, k, reversed, tuple);
#else
  (void)path;
#endif
  TupleOfReversedMask(n, k, reversed, tuple);
}

// Whether the tuples of many ranks come faster from the zero bits of their complements' masks
// (TuplesOfZeros) than a number a bit from their own. A tuple from zeros against from its own:
// always where packed by vector (32 of 64 15.0 against 16.0 ns, 6 of 49 6.5 against 7.3), else
// where the bytes below n are fewer than the numbers (AVX2 at 32 of 64 19.2 against 25.7 ns, but
// 4.8 against 2.7 at 2 of 64 and 8.9 against 8.2 at 6 of 49).
bool FromZeros(VectorPath path, int n, int k) {
  if (k == n) return false;  // the complement has no bits to unrank
#if COMBOBENCH_HAS_X86_VECTORS
  static const bool packs = PacksBytes();
  if (path == VectorPath::Avx512 && packs) return true;
#else
  (void)path;
#endif
  return 8 - (64 - n) / 8 < k;
}

}  // namespace

void LexTupleOn(VectorPath path, int n, int k, Rank rank, Number* tuple) {
  PackTuple(path, n, k, AscendingMaskOn(path, n, k, Binomial(n, k) - 1 - rank), tuple);
}

void LexTupleFast(int n, int k, Rank rank, Number* tuple) {
  static const VectorPath path = FastestPath();
  LexTupleOn(path, n, k, rank, tuple);
}

void LexTuplesOn(VectorPath path, int n, int k, const Rank* ranks, Number* tuples,
                 std::size_t count) {
  constexpr std::size_t Block = 64;
  std::array<Mask, Block> masks;
  const auto bytes = static_cast<std::size_t>(k);
  if (FromZeros(path, n, k)) {
    // A block at a time, the masks of the complements unranked together, their zero bits the
    // numbers.
    for (std::size_t first = 0; first < count; first += Block) {
      const std::size_t size = std::min(Block, count - first);
      AscendingMasksOn(path, n, n - k, ranks + first, masks.data(), size);
      TuplesOfZeros(path, masks.data(), size, n, k, tuples + first * bytes, tuples + count * bytes);
    }
    return;
  }
  // A block of reversed ranks at a time, unranked together, then packed one by one.
  std::array<Rank, Block> reversed;
  const Rank last = Binomial(n, k) - 1;
  for (std::size_t first = 0; first < count; first += Block) {
    const std::size_t size = std::min(Block, count - first);
    for (std::size_t i = 0; i < size; ++i) reversed[i] = last - ranks[first + i];
    AscendingMasksOn(path, n, k, reversed.data(), masks.data(), size);
    for (std::size_t i = 0; i < size; ++i)
      PackTuple(path, n, k, masks[i], tuples + (first + i) * bytes);
  }
}

void LexTuplesFast(int n, int k, const Rank* ranks, Number* tuples, std::size_t count) {
  static const VectorPath path = FastestPath();
  LexTuplesOn(path, n, k, ranks, tuples, count);
}

}  // namespace combobench::combinations::detail
