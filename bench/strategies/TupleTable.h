#pragma once

// The triple-table strategy for tuples, made for six of 33 (the library's tuple writer is the
// general one). Under a fixed prefix of P numbers, the records' last 6 - P bytes run through a
// block that stands together at the end of one table of records (0, .., 0, tail), in
// lexicographic order; each block of output is that table's bytes OR the prefix repeated with a
// six-byte period. P is 3: tails (d, e, f); a pair table (P = 4) was slower. The writers get one
// run: `size` bytes at `out` from the table at `tails`, the prefix packed little-endian in `head`;
// `limit` is the end of the range, which no store may pass (inside it, a store may spill into the
// next run, which overwrites it).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <array>

#include "VectorTarget.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench::tuple_table {

static_assert(std::endian::native == std::endian::little, "prefixes are packed little-endian");

// Bytes that a writer may read past the end of its table.
inline constexpr int Overread = 192;

// Byte j of the repeating prefix pattern: which head byte, or none (0x80 makes a shuffle give 0).
template <int P>
constexpr std::uint8_t PatternIndex(int j) {
  return j % 6 < P ? std::uint8_t(j % 6) : std::uint8_t(0x80);
}

// Bytes from `from` on, one by one.
template <int P>
inline void WriteBytes(std::uint8_t* out, const std::uint8_t* tails, std::uint32_t head,
                       std::size_t from, std::size_t size) {
  std::uint8_t prefix[6] = {};
  std::memcpy(prefix, &head, P);
  for (std::size_t p = from; p < size; ++p) out[p] = prefix[p % 6] | tails[p];
}

// 24-byte blocks as three 64-bit words.
template <int P>
COMBOBENCH_FORCE_INLINE void WritePortable(std::uint8_t* out, const std::uint8_t* tails,
                                           std::uint32_t head, std::size_t size,
                                           const std::uint8_t* limit) {
  std::uint8_t pattern_bytes[24] = {};
  for (int p = 0; p < 24; p += 6) std::memcpy(pattern_bytes + p, &head, P);
  std::uint64_t pattern[3];
  std::memcpy(pattern, pattern_bytes, sizeof pattern);
  for (std::size_t p = 0; p < size; p += 24) {
    if (out + p + 24 > limit) return WriteBytes<P>(out, tails, head, p, size);
    for (int i = 0; i < 3; ++i) {
      std::uint64_t word;
      std::memcpy(&word, tails + p + 8 * i, 8);
      word |= pattern[i];
      std::memcpy(out + p + 8 * i, &word, 8);
    }
  }
}

#if COMBOBENCH_HAS_X86_VECTORS
// 96-byte blocks (16 records) as three 32-byte stores, written out so that no optimiser has to
// unroll them. The head is broadcast to every 32-bit lane, so head byte r sits at index r of each
// 128-bit lane, where byte shuffles work.
template <int P>
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE void WriteAvx2(std::uint8_t* out,
                                                              const std::uint8_t* tails,
                                                              std::uint32_t head, std::size_t size,
                                                              const std::uint8_t* limit) {
  static constexpr auto shuffles = [] {
    struct alignas(32) Bytes {
      std::uint8_t b[96];
    } bytes{};
    for (int j = 0; j < 96; ++j) bytes.b[j] = PatternIndex<P>(j);
    return bytes;
  }();
  const __m256i heads = _mm256_set1_epi32(static_cast<int>(head));
  const auto* shuffle = reinterpret_cast<const __m256i*>(shuffles.b);
  const __m256i pattern[3] = {_mm256_shuffle_epi8(heads, _mm256_load_si256(shuffle)),
                              _mm256_shuffle_epi8(heads, _mm256_load_si256(shuffle + 1)),
                              _mm256_shuffle_epi8(heads, _mm256_load_si256(shuffle + 2))};
  const auto block = [&](std::size_t at, int i) COMBOBENCH_TARGET_AVX2 {
    return _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tails + at)),
                           pattern[i]);
  };
  const auto store = [&](std::size_t at, int i) COMBOBENCH_TARGET_AVX2 {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), block(at, i));
  };
  std::size_t at = 0;
  for (; at + 96 <= size; at += 96) {
    store(at, 0);
    store(at + 32, 1);
    store(at + 64, 2);
  }
  for (int i = 0; at < size; ++i, at += 32) {
    if (out + at + 32 > limit) return WriteBytes<P>(out, tails, head, at, size);
    store(at, i);
  }
}

// 192-byte blocks (32 records) as three 64-byte stores; the last, partial store of a range is
// masked to exactly what is left.
template <int P>
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512(std::uint8_t* out,
                                                                  const std::uint8_t* tails,
                                                                  std::uint32_t head,
                                                                  std::size_t size,
                                                                  const std::uint8_t* limit) {
  static constexpr auto shuffles = [] {
    struct alignas(64) Bytes {
      std::uint8_t b[192];
    } bytes{};
    for (int j = 0; j < 192; ++j) bytes.b[j] = PatternIndex<P>(j);
    return bytes;
  }();
  const __m512i heads = _mm512_set1_epi32(static_cast<int>(head));
  const __m512i pattern[3] = {_mm512_shuffle_epi8(heads, _mm512_load_si512(shuffles.b)),
                              _mm512_shuffle_epi8(heads, _mm512_load_si512(shuffles.b + 64)),
                              _mm512_shuffle_epi8(heads, _mm512_load_si512(shuffles.b + 128))};
  const auto block = [&](std::size_t at, int i) COMBOBENCH_TARGET_AVX512 {
    return _mm512_or_si512(_mm512_loadu_si512(tails + at), pattern[i]);
  };
  std::size_t at = 0;
  for (; at + 192 <= size; at += 192) {
    _mm512_storeu_si512(out + at, block(at, 0));
    _mm512_storeu_si512(out + at + 64, block(at + 64, 1));
    _mm512_storeu_si512(out + at + 128, block(at + 128, 2));
  }
  for (int i = 0; at < size; ++i, at += 64) {
    if (out + at + 64 <= limit) {
      _mm512_storeu_si512(out + at, block(at, i));
      continue;
    }
    const __mmask64 rest = (__mmask64{1} << (size - at)) - 1;  // fewer than 64 bytes
    _mm512_mask_storeu_epi8(out + at, rest, block(at, i));
    return;
  }
}
#endif

// Records (0, .., 0, tail) for every ascending tail of 6 - P numbers from 1..33, in
// lexicographic order; zeros follow, which a writer may read past the last record.
template <int P>
alignas(64) inline constexpr auto Tails = [] {
  constexpr int Width = 6 - P;
  std::array<std::uint8_t, Binomial(33, Width) * 6 + Overread> tails{};
  int tail[Width];
  for (int i = 0; i < Width; ++i) tail[i] = i + 1;
  for (std::size_t k = 0;; ++k) {
    for (int i = 0; i < Width; ++i) tails[k * 6 + P + i] = std::uint8_t(tail[i]);
    // The next tail, as an odometer whose digit i runs up to 33 - (Width - 1 - i).
    int i = Width - 1;
    while (i >= 0 && tail[i] == 33 - (Width - 1 - i)) --i;
    if (i < 0) break;
    ++tail[i];
    for (int j = i + 1; j < Width; ++j) tail[j] = tail[j - 1] + 1;
  }
  return tails;
}();

// Per last prefix number: where its run's tails start in Tails<P> (the first tail whose first
// number is one more), and the run's size in bytes. Tables, so that the hot loop computes neither.
template <int P>
inline constexpr auto Runs = [] {
  struct Run {
    std::size_t tails, size;
  };
  std::array<Run, 34> runs{};
  std::size_t start = 0;  // tails whose first number is below `last` + 1
  for (int last = 0; last <= 32; ++last) {
    if (last >= 1) start += static_cast<std::size_t>(Binomial(33 - last, 5 - P));
    runs[last] = {6 * start, static_cast<std::size_t>(6 * Binomial(33 - last, 6 - P))};
  }
  return runs;
}();

// The number in byte `at` of tail record `k` of Tails<P>.
template <int P>
constexpr int TailNumber(std::size_t k, int at) {
  return Tails<P>[k * 6 + static_cast<std::size_t>(at)];
}

// Whether Tails<P> is every ascending tail of 6 - P numbers from 1..33 in lexicographic order,
// each behind P zero bytes, then zeros: C(33, 6 - P) such records, strictly ascending, can be no
// others. Checked on every byte at compile time: the window's list reads only part of the table.
template <int P>
constexpr bool EveryTailInOrder() {
  const auto count = static_cast<std::size_t>(Binomial(33, 6 - P));
  for (std::size_t k = 0; k < count; ++k) {
    for (int i = 0; i < 6; ++i) {
      const int number = TailNumber<P>(k, i);
      if (i < P ? number != 0 : number < 1 || number > 33) return false;
      if (i > P && number <= TailNumber<P>(k, i - 1)) return false;
    }
    if (k > 0) {
      int i = P;
      while (i < 5 && TailNumber<P>(k, i) == TailNumber<P>(k - 1, i)) ++i;
      if (TailNumber<P>(k, i) <= TailNumber<P>(k - 1, i)) return false;
    }
  }
  for (std::size_t at = count * 6; at < Tails<P>.size(); ++at)
    if (Tails<P>[at] != 0) return false;
  return true;
}
static_assert(EveryTailInOrder<3>());

// Whether the run of every last prefix number (0 to 32) is exactly the tails whose first number
// is greater: from the first such tail to the end of the table.
template <int P>
constexpr bool EveryRunInPlace() {
  const auto end = static_cast<std::size_t>(Binomial(33, 6 - P)) * 6;
  for (int last = 0; last <= 32; ++last) {
    const std::size_t first = Runs<P>[last].tails / 6;
    if (Runs<P>[last].tails % 6 != 0 || Runs<P>[last].tails + Runs<P>[last].size != end)
      return false;
    if (first * 6 < end && TailNumber<P>(first, P) <= last) return false;
    if (first > 0 && TailNumber<P>(first - 1, P) > last) return false;
  }
  return true;
}
static_assert(EveryRunInPlace<3>());

// The loop nest over the prefix; `write(out, tails, head, size, limit)` writes one run.
template <int P, class Writer>
COMBOBENCH_FORCE_INLINE void FillRange(TCombinationList& list, Split from, Split to, Writer write) {
  using Traits = ListTraits<TCombinationList>;
  std::uint8_t* const begin = list.front().data();
  std::uint8_t* out = begin + 6 * Traits::Index(from);
  const std::uint8_t* limit = begin + 6 * Traits::Index(to);
  // One run under the prefix packed in `head`, whose last number is `last`.
  const auto run = [&](std::uint32_t head, int last) {
    write(out, &Tails<P>[Runs<P>[last].tails], head, Runs<P>[last].size, limit);
    out += Runs<P>[last].size;
  };
  for (int a = from.outer; a <= to.outer && a <= 28; ++a)
    for (int b = a == from.outer ? from.inner : a + 1; b <= 29; ++b) {
      if (Split{a, b} >= to) return;
      for (int c = b + 1; c <= 30; ++c) {
        const std::uint32_t head =
            std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16;
        if constexpr (P == 3) {
          run(head, c);
        } else {
          for (int d = c + 1; d <= 31; ++d) run(head | std::uint32_t(d) << 24, d);
        }
      }
    }
}

template <int P>
void FillPortable(TCombinationList& list, Split from, Split to) {
  FillRange<P>(list, from, to, WritePortable<P>);
}

#if COMBOBENCH_HAS_X86_VECTORS
template <int P>
COMBOBENCH_TARGET_AVX2 void FillAvx2(TCombinationList& list, Split from, Split to) {
  FillRange<P>(list, from, to, WriteAvx2<P>);
}

template <int P>
COMBOBENCH_TARGET_AVX512 void FillAvx512(TCombinationList& list, Split from, Split to) {
  FillRange<P>(list, from, to, WriteAvx512<P>);
}
#endif

// The range on `path`.
template <int P>
void Range(TCombinationList& list, Split from, Split to, VectorPath path) {
  const Variants<TCombinationList&, Split, Split> variants = {
      &FillPortable<P>, COMBOBENCH_X86_ONLY(&FillAvx2<P>), COMBOBENCH_X86_ONLY(&FillAvx512<P>)};
  Dispatch(path, variants, list, from, to);
}

}  // namespace combobench::tuple_table
