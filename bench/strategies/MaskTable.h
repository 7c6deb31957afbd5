#pragma once

// What the table strategies for masks share. Under a fixed choice of the 6 - K highest bits,
// the lowest of which is b, the K lowest run through the first C(b, K) K-bit masks of one table
// in ascending order, so each entry is "table entry OR prefix". K is 2 for the pair table, 3 for
// the triple table. `limit` is the end of the range, which no store may pass (inside it, a store
// may spill into the next run, which overwrites it).

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "VectorTarget.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench::mask_table {

// The highest bit any mask list may use, plus one: lists of C(n, 6) masks for n up to 56.
inline constexpr int MaxBits = 56;

// Every K-bit mask below bit `Bits` in ascending order, as `Entry`: those below bit b are the
// first C(b, K). Zeros follow, which a vector load past the last entry reads.
template <int K, class Entry, int Bits>
alignas(64) inline constexpr auto MakeTable = [] {
  std::array<Entry, Binomial(Bits, K) + 8> table{};
  std::size_t k = 0;
  const auto bit = [](int x) { return Entry{1} << x; };
  for (int top = K - 1; top < Bits; ++top)
    for (int mid = K - 2; mid < top; ++mid) {
      if constexpr (K == 2) {
        table[k++] = bit(top) | bit(mid);
      } else {
        for (int low = 0; low < mid; ++low) table[k++] = bit(top) | bit(mid) | bit(low);
      }
    }
  return table;
}();

// The whole table, for lists of up to MaxBits bits: the K lowest bits of a mask lie below its
// (6 - K)th highest, at most bit MaxBits - 7 + K.
template <int K>
inline constexpr int TableBits = MaxBits - 6 + K;
template <int K>
inline constexpr const auto& Table = MakeTable<K, std::uint64_t, TableBits<K>>;
// Its entries below bit 32 at half the width, for the triple table: the runs below bit 32 (all
// of them in the window's list) read these, so that the table (16 KB in place of 32 KB for that
// list) leaves more of the L1 cache to the list going out: faster in a test of the loop alone,
// within the noise in the suite. The pair table (4 KB) stays in L1 at full width, and the
// widening only costs it.
inline constexpr int NarrowBits = 32;
template <int K>
inline constexpr const auto& NarrowTable = MakeTable<K, std::uint32_t, NarrowBits>;

// Whether `table` is every K-bit mask below bit `bits` in ascending order, then zeros: C(bits,
// K) entries of K bits each below `bits`, strictly ascending, can be no other masks. Checked on
// every entry at compile time, since the tests' lists reach only part of the tables.
template <int K, class Entries>
constexpr bool EveryMaskInOrder(const Entries& table, int bits) {
  const auto count = static_cast<std::size_t>(Binomial(bits, K));
  for (std::size_t k = 0; k < table.size(); ++k) {
    const std::uint64_t entry = table[k];
    if (k >= count) {
      if (entry != 0) return false;
    } else if (std::popcount(entry) != K || entry >> bits != 0 ||
               (k > 0 && entry <= table[k - 1])) {
      return false;
    }
  }
  return true;
}
static_assert(EveryMaskInOrder<2>(Table<2>, TableBits<2>));
static_assert(EveryMaskInOrder<3>(Table<3>, TableBits<3>));
static_assert(EveryMaskInOrder<3>(NarrowTable<3>, NarrowBits));
// The narrow table serves the runs below bit 32 in place of the wide one: it must be its start.
static_assert(std::equal(NarrowTable<3>.begin(), NarrowTable<3>.begin() + Binomial(NarrowBits, 3),
                         Table<3>.begin()));

// Eight (AVX-512) or four (AVX2) entries from `at`, widened to 64 bits.
#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE __m512i Load8(const std::uint64_t* at) {
  return _mm512_loadu_si512(at);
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
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE __m256i Load4(const std::uint32_t* at) {
  return _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}
#endif

// Writes `count` entries at `out`: table entries OR `prefix`.
template <class Entry>
inline void WritePortable(std::uint64_t* out, std::uint64_t prefix, std::size_t count,
                          const std::uint64_t*, const Entry* table) {
  for (std::size_t k = 0; k < count; ++k) out[k] = prefix | table[k];
}

#if COMBOBENCH_HAS_X86_VECTORS
template <class Entry>
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE void WriteAvx2(std::uint64_t* out,
                                                              std::uint64_t prefix,
                                                              std::size_t count,
                                                              const std::uint64_t* limit,
                                                              const Entry* table) {
  const __m256i high = _mm256_set1_epi64x(static_cast<long long>(prefix));
  const auto store = [&](std::size_t k) COMBOBENCH_TARGET_AVX2 {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        _mm256_or_si256(high, Load4(table + k)));
  };
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) store(k);
  if (k == count) return;
  // The last block spills into the next run's entries, which that run overwrites; only at the
  // end of the range are the last entries stored one by one.
  if (out + k + 4 <= limit) {
    store(k);
  } else {
    for (; k < count; ++k) out[k] = prefix | table[k];
  }
}

template <class Entry>
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512(std::uint64_t* out,
                                                                  std::uint64_t prefix,
                                                                  std::size_t count,
                                                                  const std::uint64_t* limit,
                                                                  const Entry* table) {
  const __m512i high = _mm512_set1_epi64(static_cast<long long>(prefix));
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8)
    _mm512_storeu_si512(out + k, _mm512_or_si512(high, Load8(table + k)));
  if (k == count) return;
  // The run's tail: a whole block where it may spill into the next run, a masked store of
  // exactly the rest at the end of the range.
  const __m512i last = _mm512_or_si512(high, Load8(table + k));
  if (out + k + 8 <= limit) {
    _mm512_storeu_si512(out + k, last);
  } else {
    _mm512_mask_storeu_epi64(out + k, static_cast<__mmask8>((1u << (count - k)) - 1), last);
  }
}

// The same with non-temporal stores, which go to memory without filling the caches: for lists
// larger than the last-level cache. They must be aligned, so each run starts and ends with a
// masked store; no store spills into the next run. The caller fences once the list is written.
template <class Entry>
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512Streaming(std::uint64_t* out,
                                                                           std::uint64_t prefix,
                                                                           std::size_t count,
                                                                           const std::uint64_t*,
                                                                           const Entry* table) {
  const __m512i high = _mm512_set1_epi64(static_cast<long long>(prefix));
  const auto block = [&](std::size_t k) COMBOBENCH_TARGET_AVX512 {
    return _mm512_or_si512(high, Load8(table + k));
  };
  const auto masked = [&](std::size_t k, std::size_t n) COMBOBENCH_TARGET_AVX512 {
    _mm512_mask_storeu_epi64(out + k, static_cast<__mmask8>((1u << n) - 1), block(k));
  };
  const auto misaligned = (reinterpret_cast<std::uintptr_t>(out) % 64) / 8;
  std::size_t k = misaligned == 0 ? 0 : std::min<std::size_t>(count, 8 - misaligned);
  if (k > 0) masked(0, k);
  for (; k + 8 <= count; k += 8) _mm512_stream_si512(reinterpret_cast<__m512i*>(out + k), block(k));
  if (k < count) masked(k, count - k);
}
#endif

// The loop nest over the 6 - K highest bits; `write(out, prefix, count, limit, table)` writes
// one run from `table`, the narrow one where it serves and the run's entries fit in it.
template <int K, class Writer>
COMBOBENCH_FORCE_INLINE void FillRange(std::uint64_t* list, Split from, Split to, Writer write) {
  using Traits = ListTraits<TDataList>;
  std::uint64_t* out = list + Traits::Index(from);
  const std::uint64_t* limit = list + Traits::Index(to);
  const auto bit = [](int x) { return std::uint64_t{1} << x; };
  // The run of the masks below bit `below`.
  const auto run = [&](std::uint64_t prefix, int below) {
    const auto count = static_cast<std::size_t>(Binomial(below, K));
    if (K == 3 && below <= NarrowBits) {
      write(out, prefix, count, limit, NarrowTable<K>.data());
    } else {
      write(out, prefix, count, limit, Table<K>.data());
    }
    out += count;
  };
  for (int x6 = from.outer; x6 <= to.outer; ++x6)
    for (int x5 = x6 == from.outer ? from.inner : 4; x5 < x6; ++x5) {
      if (Split{x6, x5} >= to) return;
      for (int x4 = 3; x4 < x5; ++x4) {
        if constexpr (K == 3) {
          run(bit(x6) | bit(x5) | bit(x4), x4);
        } else {
          for (int x3 = 2; x3 < x4; ++x3) run(bit(x6) | bit(x5) | bit(x4) | bit(x3), x3);
        }
      }
    }
}

template <int K>
void FillPortable(std::uint64_t* list, Split from, Split to) {
  FillRange<K>(list, from, to, [](auto... run) { WritePortable(run...); });
}

#if COMBOBENCH_HAS_X86_VECTORS
template <int K>
COMBOBENCH_TARGET_AVX2 void FillAvx2(std::uint64_t* list, Split from, Split to) {
  FillRange<K>(list, from, to, [](auto... run) COMBOBENCH_TARGET_AVX2 { WriteAvx2(run...); });
}

template <int K>
COMBOBENCH_TARGET_AVX512 void FillAvx512(std::uint64_t* list, Split from, Split to) {
  FillRange<K>(list, from, to, [](auto... run) COMBOBENCH_TARGET_AVX512 { WriteAvx512(run...); });
}

template <int K>
COMBOBENCH_TARGET_AVX512 void FillAvx512Streaming(std::uint64_t* list, Split from, Split to) {
  FillRange<K>(list, from, to,
               [](auto... run) COMBOBENCH_TARGET_AVX512 { WriteAvx512Streaming(run...); });
  _mm_sfence();  // the non-temporal stores are visible before anything after the fill
}
#endif

// The range on `path`, of a list of masks whose first entry is at `list`. The boundaries are
// those of the ascending mask list, whatever its length: the list of C(n, 6) masks ends at
// (n, 0).
template <int K>
void Range(std::uint64_t* list, Split from, Split to, VectorPath path) {
  const Variants<std::uint64_t*, Split, Split> variants = {
      &FillPortable<K>, COMBOBENCH_X86_ONLY(&FillAvx2<K>), COMBOBENCH_X86_ONLY(&FillAvx512<K>)};
  Dispatch(path, variants, list, from, to);
}

}  // namespace combobench::mask_table
