#pragma once

// The tables of the mask writer and its writers of one run. A run is every mask of Low bits
// below bit b from a table (its first C(b, Low) entries, in ascending order) ORed with a prefix
// of higher bits. A run's writer gets `count` entries to write at `out`, and `limit`, the end of
// what the call may write: inside it a store may spill into the next run, which overwrites it;
// none passes it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "Ranking.h"
#include "combobench/common/VectorTarget.h"

namespace combobench::combinations::detail {

// Runs read their table at the narrowest width that holds their bits: a quarter below bit 16,
// a half below bit 32. Dense spaces read several tables at a time, which then take less of the
// L1 cache beside the list going out: at full width 10 of 20 and 12 of 24 took 12-16 % longer
// than at half, at half 3 % longer than at a quarter (AVX-512, one thread, interleaved in one
// process). Three bits reach no higher than NarrowBits.
inline constexpr int QuarterBits = 16;
inline constexpr int NarrowBits = 32;

// The most entries of a table of four or more bits: 1 KB below bit 16, 2 KB below bit 32, so
// that the few a space reads at a time stay in the L1 cache beside the three-bit one. Dense
// spaces read many: with 8 KB tables at full width, 12 of 24 took 8-17 % longer and 11 of 22
// 3-8 %, 6 of 33 to 4 of 64 the same (two interleaved runs on a 15-CPU Zen 5, one thread, load
// 2-3); 2 KB tables at full width made 10 of 20 18 % and 11 of 22 7-11 % slower, 16 and 32 KB
// tables 10 of 20 to 12 of 24 13-32 %. At half the width, 1024 entries measured the same.
inline constexpr Rank LevelBudget = 512;

// The masks of `low` bits below bit `bound` in ascending order, each width followed by 8 zero
// entries: those below QuarterBits at a quarter of the width, those below NarrowBits at half the
// width, and where `bound` passes NarrowBits, all of them at full width (else null).
struct LevelTable {
  int bound;
  const std::uint16_t* quarter;
  const std::uint32_t* narrow;
  const std::uint64_t* wide;
};

// A table for each `low` from 1 to 64, built at the first call: every mask below bit 64 for one
// and two bits; for three, those below NarrowBits; for more, the masks below the highest bit that
// keeps the table within LevelBudget entries. Three bits reach no higher so that a run reads its
// table from the L1 cache: a run of three bits below b read C(b, 3) wide entries (92 KB at b =
// 42, 333 KB at 64) from the L2 cache beside the list going out, and 4 of 43 to 4 of 64 took
// 1.5-1.8x the store loop. Above bit 32 the highest of the three bits joins the prefix, and the
// run is of two bits below it.
const std::array<LevelTable, Space::MaxN + 1>& LevelTables();

template <class Entry>
inline void WritePortable(Mask* out, Mask prefix, std::size_t count, const Mask*,
                          const Entry* table) {
  for (std::size_t i = 0; i < count; ++i) out[i] = prefix | table[i];
}

#if COMBOBENCH_HAS_X86_VECTORS
// Eight (AVX-512) or four (AVX2) entries from `at`, widened to 64 bits.
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i Load8(const std::uint64_t* at) {
  return _mm512_loadu_si512(at);
}
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i Load8(const std::uint16_t* at) {
  return _mm512_maskz_cvtepu16_epi64(0xFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i Load8(const std::uint32_t* at) {
  // Zero-masked with every lane kept: the same instruction, without the undefined source lanes
  // that GCC 12's unmasked form passes and then warns about.
  return _mm512_maskz_cvtepu32_epi64(0xFF,
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE __m256i Load4(const std::uint64_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE __m256i Load4(const std::uint16_t* at) {
  return _mm256_cvtepu16_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE __m256i Load4(const std::uint32_t* at) {
  return _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

template <class Entry>
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE void WriteAvx2(Mask* out, Mask prefix,
                                                              std::size_t count, const Mask* limit,
                                                              const Entry* table) {
  const __m256i high = _mm256_set1_epi64x(static_cast<long long>(prefix));
  // One block up to the first 32-byte boundary, so that the rest store aligned; not in runs
  // shorter than four blocks, where it cost more than it saved.
  const std::size_t head = (0 - reinterpret_cast<std::uintptr_t>(out)) % 32 / sizeof(Mask);
  if (head != 0 && count >= 16) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(high, Load4(table)));
    out += head;
    table += head;
    count -= head;
  }
  const auto store = [&](std::size_t i) COMBOBENCH_TARGET_AVX2 {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_or_si256(high, Load4(table + i)));
  };
  // Four blocks a turn: dense spaces' runs are a few hundred masks, and a loop of one block a
  // turn took 10 of 20 to 12 of 24 8-24 % longer.
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    store(i);
    store(i + 4);
    store(i + 8);
    store(i + 12);
  }
  for (; i + 4 <= count; i += 4) store(i);
  if (i == count) return;
  // The run's tail: a whole block where it may spill into the next run, one by one at the end
  // of what the call writes.
  if (out + i + 4 <= limit) {
    store(i);
  } else {
    for (; i < count; ++i) out[i] = prefix | table[i];
  }
}

// Four blocks from `at`, widened to 64 bits, from as few loads as hold them: one 512-bit load
// for all four at a quarter of the width, one for two at half the width, each block widened from
// the register. Where the list stays in the L2 cache each load beside the stores costs: a part of
// (33, 6) took 1.57x the store loop with a widening load a block, 1.44-1.47x with these. From the
// L3 cache they cost 1-2 % more.
struct FourBlocks {
  __m512i blocks[4];
};
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE FourBlocks Load32(const std::uint64_t* at) {
  return {{Load8(at), Load8(at + 8), Load8(at + 16), Load8(at + 24)}};
}
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE FourBlocks Load32(const std::uint32_t* at) {
  // Each 64-bit lane takes the doubleword of its place, its upper half zero; the permutes read a
  // register, which the compiler would otherwise fold back into one load each.
  __m512i first = _mm512_loadu_si512(at), second = _mm512_loadu_si512(at + 16);
  asm("" : "+v"(first), "+v"(second));
  const __m512i low = _mm512_set_epi32(0, 7, 0, 6, 0, 5, 0, 4, 0, 3, 0, 2, 0, 1, 0, 0);
  const __m512i high = _mm512_add_epi32(low, _mm512_set1_epi32(8));
  constexpr __mmask16 lanes = 0x5555;
  return {{_mm512_maskz_permutexvar_epi32(lanes, low, first),
           _mm512_maskz_permutexvar_epi32(lanes, high, first),
           _mm512_maskz_permutexvar_epi32(lanes, low, second),
           _mm512_maskz_permutexvar_epi32(lanes, high, second)}};
}
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE FourBlocks Load32(const std::uint16_t* at) {
  __m512i all = _mm512_loadu_si512(at);
  asm("" : "+v"(all));
  const __m512i first = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);  // the word of each lane's place
  const __m512i eight = _mm512_set1_epi64(8);
  const __m512i second = _mm512_add_epi64(first, eight), third = _mm512_add_epi64(second, eight);
  const __m512i fourth = _mm512_add_epi64(third, eight);
  constexpr __mmask32 lanes = 0x11111111;  // the lowest word of each lane
  return {{_mm512_maskz_permutexvar_epi16(lanes, first, all),
           _mm512_maskz_permutexvar_epi16(lanes, second, all),
           _mm512_maskz_permutexvar_epi16(lanes, third, all),
           _mm512_maskz_permutexvar_epi16(lanes, fourth, all)}};
}

// `Resident`: the call's masks fit the L2 cache, which they are taken to stay in, and four blocks
// come from Load32; else each from Load8.
template <bool Resident, class Entry>
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512(Mask* out, Mask prefix,
                                                                  std::size_t count,
                                                                  const Mask* limit,
                                                                  const Entry* table) {
  const __m512i high = _mm512_set1_epi64(static_cast<long long>(prefix));
  // One block up to the first line boundary, so that the rest store aligned (stores across two
  // lines cost more in the L1 cache).
  const std::size_t head = (0 - reinterpret_cast<std::uintptr_t>(out)) % 64 / sizeof(Mask);
  if (head != 0 && count >= 8) {
    _mm512_storeu_si512(out, _mm512_or_si512(high, Load8(table)));
    out += head;
    table += head;
    count -= head;
  }
  const auto store = [&](std::size_t i) COMBOBENCH_TARGET_AVX512 {
    _mm512_storeu_si512(out + i, _mm512_or_si512(high, Load8(table + i)));
  };
  // Four blocks a turn, as on AVX2: 10 of 20 and 12 of 24 2-3 % faster, in L2 8 of 18 9 %.
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    if constexpr (Resident) {
      const FourBlocks four = Load32(table + i);
      for (std::size_t j = 0; j < 4; ++j)
        _mm512_storeu_si512(out + i + 8 * j, _mm512_or_si512(high, four.blocks[j]));
    } else {
      store(i);
      store(i + 8);
      store(i + 16);
      store(i + 24);
    }
  }
  for (; i + 8 <= count; i += 8) store(i);
  if (i == count) return;
  // The run's tail: a whole block where it may spill into the next run, a masked store of
  // exactly the rest at the end of what the call writes.
  const __m512i last = _mm512_or_si512(high, Load8(table + i));
  if (out + i + 8 <= limit) {
    _mm512_storeu_si512(out + i, last);
  } else {
    _mm512_mask_storeu_epi64(out + i, static_cast<__mmask8>((1u << (count - i)) - 1), last);
  }
}

// The same with non-temporal stores, which go to memory without filling the caches: for lists
// larger than the last-level cache. They must be aligned, so each run starts and ends with a
// masked store; no store spills into the next run. The caller fences once the masks are written.
template <class Entry>
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512Streaming(Mask* out, Mask prefix,
                                                                           std::size_t count,
                                                                           const Mask*,
                                                                           const Entry* table) {
  const __m512i high = _mm512_set1_epi64(static_cast<long long>(prefix));
  const auto block = [&](std::size_t i) COMBOBENCH_TARGET_AVX512 {
    return _mm512_or_si512(high, Load8(table + i));
  };
  const auto masked = [&](std::size_t i, std::size_t n) COMBOBENCH_TARGET_AVX512 {
    _mm512_mask_storeu_epi64(out + i, static_cast<__mmask8>((1u << n) - 1), block(i));
  };
  const auto misaligned = (reinterpret_cast<std::uintptr_t>(out) % 64) / 8;
  std::size_t i = misaligned == 0 ? 0 : std::min<std::size_t>(count, 8 - misaligned);
  if (i > 0) masked(0, i);
  for (; i + 8 <= count; i += 8) _mm512_stream_si512(reinterpret_cast<__m512i*>(out + i), block(i));
  if (i < count) masked(i, count - i);
}
#endif

}  // namespace combobench::combinations::detail
