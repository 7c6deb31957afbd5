#include "combobench/strategies/PairTable.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "VectorTarget.h"

namespace combobench {
namespace {

static_assert(std::endian::native == std::endian::little, "prefixes are packed little-endian");

constexpr auto PairCount = Binomial(33, 2);
constexpr int Overread = 96;  // the widest block read past the last pair reads zeros

// Records (0, 0, 0, 0, e, f) for every e < f in 1..33, in lexicographic order.
alignas(64) constexpr auto Tails = [] {
  std::array<std::uint8_t, PairCount * 6 + Overread> tails{};
  int k = 0;
  for (int e = 1; e <= 32; ++e)
    for (int f = e + 1; f <= 33; ++f, ++k) {
      tails[k * 6 + 4] = std::uint8_t(e);
      tails[k * 6 + 5] = std::uint8_t(f);
    }
  return tails;
}();

// Index of the first pair whose first number is e.
constexpr int PairStart(int e) { return (e - 1) * 33 - (e - 1) * e / 2; }

using Traits = ListTraits<TCombinationList>;

// One run: `size` bytes at `out`, the tails at `tails` OR the prefix `head` (bytes a, b, c, d).
// Bytes from `from` on are written one by one: the end of a range, where no block may spill.
inline void WriteBytes(std::uint8_t* out, const std::uint8_t* tails, std::uint32_t head,
                       std::size_t from, std::size_t size) {
  std::uint8_t prefix[6] = {};
  std::memcpy(prefix, &head, 4);
  for (std::size_t p = from; p < size; ++p) out[p] = prefix[p % 6] | tails[p];
}

template <class Writer>
COMBOBENCH_FORCE_INLINE void FillRange(TCombinationList& list, Split from, Split to, Writer write) {
  std::uint8_t* const begin = list.front().data();
  std::uint8_t* out = begin + 6 * Traits::Index(from);
  const std::uint8_t* limit = begin + 6 * Traits::Index(to);
  for (int a = from.outer; a <= to.outer && a <= 28; ++a)
    for (int b = a == from.outer ? from.inner : a + 1; b <= 29; ++b) {
      if (Split{a, b} >= to) return;
      for (int c = b + 1; c <= 30; ++c)
        for (int d = c + 1; d <= 31; ++d) {
          const std::uint32_t head = std::uint32_t(a) | std::uint32_t(b) << 8 |
                                     std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
          const auto size = static_cast<std::size_t>(3 * (33 - d) * (32 - d));  // 6 C(33 - d, 2)
          write(out, &Tails[6 * PairStart(d + 1)], head, size, limit);
          out += size;
        }
    }
}

void FillPortable(TCombinationList& list, Split from, Split to) {
  FillRange(list, from, to,
            [](std::uint8_t* out, const std::uint8_t* tails, std::uint32_t head, std::size_t size,
               const std::uint8_t* limit) {
              // The prefix pattern repeats every 24 bytes: three 64-bit words.
              std::uint8_t pattern_bytes[24] = {};
              for (int p = 0; p < 24; p += 6) std::memcpy(pattern_bytes + p, &head, 4);
              std::uint64_t pattern[3];
              std::memcpy(pattern, pattern_bytes, sizeof pattern);
              std::size_t p = 0;
              for (; p < size; p += 24) {
                if (out + p + 24 > limit) return WriteBytes(out, tails, head, p, size);
                for (int i = 0; i < 3; ++i) {
                  std::uint64_t word;
                  std::memcpy(&word, tails + p + 8 * i, 8);
                  word |= pattern[i];
                  std::memcpy(out + p + 8 * i, &word, 8);
                }
              }
            });
}

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 void FillAvx2(TCombinationList& list, Split from, Split to) {
  // Byte j of the 96-byte pattern (16 records) is head byte j % 6, or zero for the last two.
  // The head is broadcast to every 32-bit lane, so head byte r sits at index r of each lane.
  alignas(32) std::uint8_t shuffles[3][32];
  for (int j = 0; j < 96; ++j)
    shuffles[j / 32][j % 32] = j % 6 < 4 ? std::uint8_t(j % 6) : std::uint8_t(0x80);
  const __m256i shuffle[3] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(shuffles[0])),
                              _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffles[1])),
                              _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffles[2]))};

  FillRange(list, from, to,
            [&shuffle](std::uint8_t* out, const std::uint8_t* tails, std::uint32_t head,
                       std::size_t size, const std::uint8_t* limit) COMBOBENCH_TARGET_AVX2 {
              const __m256i heads = _mm256_set1_epi32(static_cast<int>(head));
              const __m256i pattern[3] = {_mm256_shuffle_epi8(heads, shuffle[0]),
                                          _mm256_shuffle_epi8(heads, shuffle[1]),
                                          _mm256_shuffle_epi8(heads, shuffle[2])};
              // Blocks may spill up to 31 bytes into the next run, which overwrites them.
              for (std::size_t p = 0; p < size; p += 96)
                for (int i = 0; i < 3 && p + 32 * i < size; ++i) {
                  const std::size_t at = p + 32 * i;
                  if (out + at + 32 > limit) return WriteBytes(out, tails, head, at, size);
                  const __m256i t =
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tails + at));
                  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at),
                                      _mm256_or_si256(t, pattern[i]));
                }
            });
}

COMBOBENCH_TARGET_AVX512 void FillAvx512(TCombinationList& list, Split from, Split to) {
  // The 192-byte pattern (32 records) in three registers, built as the AVX2 path builds its 96:
  // byte shuffles work within 128-bit lanes, each of which holds the head four times.
  alignas(64) std::uint8_t shuffles[3][64];
  for (int j = 0; j < 192; ++j)
    shuffles[j / 64][j % 64] = j % 6 < 4 ? std::uint8_t(j % 6) : std::uint8_t(0x80);
  const __m512i shuffle[3] = {_mm512_load_si512(shuffles[0]), _mm512_load_si512(shuffles[1]),
                              _mm512_load_si512(shuffles[2])};

  FillRange(list, from, to,
            [&shuffle](std::uint8_t* out, const std::uint8_t* tails, std::uint32_t head,
                       std::size_t size, const std::uint8_t* limit) COMBOBENCH_TARGET_AVX512 {
              const __m512i heads = _mm512_set1_epi32(static_cast<int>(head));
              const __m512i pattern[3] = {_mm512_shuffle_epi8(heads, shuffle[0]),
                                          _mm512_shuffle_epi8(heads, shuffle[1]),
                                          _mm512_shuffle_epi8(heads, shuffle[2])};
              const auto store = [&](std::size_t at, int i) COMBOBENCH_TARGET_AVX512 {
                _mm512_storeu_si512(out + at,
                                    _mm512_or_si512(_mm512_loadu_si512(tails + at), pattern[i]));
              };
              // Whole blocks, the three stores written out so that no optimiser has to unroll.
              std::size_t at = 0;
              for (; at + 192 <= size; at += 192) {
                store(at, 0);
                store(at + 64, 1);
                store(at + 128, 2);
              }
              // The rest: whole stores may spill into the next run, which overwrites them; at
              // the end of the range a masked store writes exactly what is left.
              for (int i = 0; at < size; ++i, at += 64) {
                if (out + at + 64 <= limit) {
                  store(at, i);
                  continue;
                }
                const __mmask64 rest = (__mmask64{1} << (size - at)) - 1;
                _mm512_mask_storeu_epi8(
                    out + at, rest, _mm512_or_si512(_mm512_loadu_si512(tails + at), pattern[i]));
                return;
              }
            });
}
#endif

}  // namespace

void PairTableRange(TCombinationList& list, Split from, Split to, VectorPath path) {
  const Variants<TCombinationList&, Split, Split> variants = {
      &FillPortable, COMBOBENCH_X86_ONLY(&FillAvx2), COMBOBENCH_X86_ONLY(&FillAvx512)};
  Dispatch(path, variants, list, from, to);
}

}  // namespace combobench
