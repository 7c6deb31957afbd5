#pragma once

// What the table strategies for masks share. Under a fixed choice of the 6 - K highest bits,
// the lowest of which is b, the K lowest run through the first C(b, K) K-bit masks of one table
// in ascending order, so each entry is "table entry OR prefix". K is 2 for the pair table, 3 for
// the triple table. `limit` is the end of the range, which no store may pass (inside it, a store
// may spill into the next run, which overwrites it).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "VectorTarget.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench::mask_table {

// The highest bit any mask list may use, plus one: lists of C(n, 6) masks for n up to 56.
inline constexpr int MaxBits = 56;

// Every K-bit mask below bit MaxBits - 6 + K in ascending order: those below bit b are the first
// C(b, K). Zeros follow, which a 512-bit load past the last entry reads.
template <int K>
alignas(64) inline constexpr auto Table = [] {
  constexpr int Bits = MaxBits - 6 + K;
  std::array<std::uint64_t, Binomial(Bits, K) + 8> table{};
  std::size_t k = 0;
  const auto bit = [](int x) { return std::uint64_t{1} << x; };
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

// Writes `count` entries at `out`: table entries OR `prefix`.
template <int K>
inline void WritePortable(std::uint64_t* out, std::uint64_t prefix, std::size_t count,
                          const std::uint64_t*) {
  for (std::size_t k = 0; k < count; ++k) out[k] = prefix | Table<K>[k];
}

#if COMBOBENCH_HAS_X86_VECTORS
template <int K>
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE void WriteAvx2(std::uint64_t* out,
                                                              std::uint64_t prefix,
                                                              std::size_t count,
                                                              const std::uint64_t* limit) {
  const __m256i high = _mm256_set1_epi64x(static_cast<long long>(prefix));
  const auto store = [&](std::size_t k) COMBOBENCH_TARGET_AVX2 {
    const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(&Table<K>[k]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(high, low));
  };
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) store(k);
  if (k == count) return;
  // The last block spills into the next run's entries, which that run overwrites; only at the
  // end of the range are the last entries stored one by one.
  if (out + k + 4 <= limit) {
    store(k);
  } else {
    for (; k < count; ++k) out[k] = prefix | Table<K>[k];
  }
}

template <int K>
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512(std::uint64_t* out,
                                                                  std::uint64_t prefix,
                                                                  std::size_t count,
                                                                  const std::uint64_t* limit) {
  const __m512i high = _mm512_set1_epi64(static_cast<long long>(prefix));
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8)
    _mm512_storeu_si512(out + k, _mm512_or_si512(high, _mm512_load_si512(&Table<K>[k])));
  if (k == count) return;
  // The run's tail: a whole block where it may spill into the next run, a masked store of
  // exactly the rest at the end of the range.
  const __m512i last = _mm512_or_si512(high, _mm512_load_si512(&Table<K>[k]));
  if (out + k + 8 <= limit) {
    _mm512_storeu_si512(out + k, last);
  } else {
    _mm512_mask_storeu_epi64(out + k, static_cast<__mmask8>((1u << (count - k)) - 1), last);
  }
}

// The same with non-temporal stores, which go to memory without filling the caches: for lists
// larger than the last-level cache. They must be aligned, so each run starts and ends with a
// masked store; no store spills into the next run. The caller fences once the list is written.
template <int K>
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512Streaming(std::uint64_t* out,
                                                                           std::uint64_t prefix,
                                                                           std::size_t count,
                                                                           const std::uint64_t*) {
  const __m512i high = _mm512_set1_epi64(static_cast<long long>(prefix));
  const auto block = [&](std::size_t k) COMBOBENCH_TARGET_AVX512 {
    return _mm512_or_si512(high, _mm512_loadu_si512(&Table<K>[k]));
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

// The loop nest over the 6 - K highest bits; `write(out, prefix, count, limit)` writes one run.
template <int K, class Writer>
COMBOBENCH_FORCE_INLINE void FillRange(std::uint64_t* list, Split from, Split to, Writer write) {
  using Traits = ListTraits<TDataList>;
  std::uint64_t* out = list + Traits::Index(from);
  const std::uint64_t* limit = list + Traits::Index(to);
  const auto bit = [](int x) { return std::uint64_t{1} << x; };
  for (int x6 = from.outer; x6 <= to.outer; ++x6)
    for (int x5 = x6 == from.outer ? from.inner : 4; x5 < x6; ++x5) {
      if (Split{x6, x5} >= to) return;
      for (int x4 = 3; x4 < x5; ++x4) {
        if constexpr (K == 3) {
          const auto count = static_cast<std::size_t>(Binomial(x4, 3));
          write(out, bit(x6) | bit(x5) | bit(x4), count, limit);
          out += count;
        } else {
          for (int x3 = 2; x3 < x4; ++x3) {
            const auto count = static_cast<std::size_t>(x3 * (x3 - 1) / 2);  // C(x3, 2)
            write(out, bit(x6) | bit(x5) | bit(x4) | bit(x3), count, limit);
            out += count;
          }
        }
      }
    }
}

template <int K>
void FillPortable(std::uint64_t* list, Split from, Split to) {
  FillRange<K>(list, from, to, WritePortable<K>);
}

#if COMBOBENCH_HAS_X86_VECTORS
template <int K>
COMBOBENCH_TARGET_AVX2 void FillAvx2(std::uint64_t* list, Split from, Split to) {
  FillRange<K>(list, from, to, WriteAvx2<K>);
}

template <int K>
COMBOBENCH_TARGET_AVX512 void FillAvx512(std::uint64_t* list, Split from, Split to) {
  FillRange<K>(list, from, to, WriteAvx512<K>);
}
#endif

#if COMBOBENCH_HAS_X86_VECTORS
template <int K>
COMBOBENCH_TARGET_AVX512 void FillAvx512Streaming(std::uint64_t* list, Split from, Split to) {
  FillRange<K>(list, from, to, WriteAvx512Streaming<K>);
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
