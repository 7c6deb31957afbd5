#pragma once

// The table of the tuple writer and its writers of one run. Under a fixed prefix of k - 3
// numbers whose last is c, the records' last three bytes run through the tails (d, e, f) with
// d > c, which stand together at the end of one table of records (0, .., 0, d, e, f) in
// lexicographic order; each block of output is that table's bytes OR the prefix bytes, read
// from a pattern of the prefix repeated with a period of k bytes at the block's place in its
// record. A run's writer gets `size` bytes to write at `out` from `tails`, the pattern from the
// run's first byte, and `limit`, the end of what the call may write: inside it a store may
// spill into the next run, which overwrites it; none passes it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Ranking.h"
#include "VectorTarget.h"

namespace combobench::combinations::detail {

// The tails of one space, k bytes a record; built once for each space in use.
class TupleTails {
 public:
  // The table of (n, k), built here or shared with an earlier call.
  static std::shared_ptr<const TupleTails> For(int n, int k);

  TupleTails(int n, int k);

  // The first byte of the run under a prefix whose last number is `last` (0 without a prefix),
  // and the run's number of records.
  const Number* Run(int last) const {
    return bytes_.data() + (records_ - Binomial(n_ - last, low_)) * static_cast<std::size_t>(k_);
  }
  int N() const { return n_; }
  int K() const { return k_; }

 private:
  int n_, k_, low_;
  std::size_t records_;
  std::vector<Number> bytes_;
};

// Bytes that a writer may read past the end of a run, and so of the table.
inline constexpr std::size_t Overread = 64;

// Bytes from `at` on, one by one; `phase` is the place in the pattern of byte `at`.
COMBOBENCH_FORCE_INLINE void WriteBytes(Number* out, const Number* tails, const Number* pattern,
                                        std::size_t at, std::size_t size, unsigned phase) {
  for (; at < size; ++at, ++phase) out[at] = tails[at] | pattern[phase];
}

// Calls store(at, phase) for each whole block of `Width` bytes in a run of `size` bytes, where
// `phase` is the pattern's place at byte `at`, which moves on by Width % k (mod k) a block.
// Returns where the whole blocks end, and the phase there.
template <unsigned Width, class Store>
COMBOBENCH_FORCE_INLINE std::pair<std::size_t, unsigned> WholeBlocks(std::size_t size, int k,
                                                                     Store store) {
  const unsigned period = static_cast<unsigned>(k), step = Width % period;
  unsigned phase = 0;
  std::size_t at = 0;
  for (; at + Width <= size; at += Width) {
    store(at, phase);
    phase += step;
    if (phase >= period) phase -= period;
  }
  return {at, phase};
}

inline void WritePortable(Number* out, const Number* tails, const Number* pattern, std::size_t size,
                          const Number* limit, int k) {
  const auto word = [&](std::size_t at, unsigned phase) {
    std::uint64_t bytes, prefix;
    std::memcpy(&bytes, tails + at, 8);
    std::memcpy(&prefix, pattern + phase, 8);
    bytes |= prefix;
    std::memcpy(out + at, &bytes, 8);
  };
  const auto [at, phase] = WholeBlocks<8>(size, k, word);
  if (at == size) return;
  if (out + at + 8 <= limit) return word(at, phase);
  WriteBytes(out, tails, pattern, at, size, phase);
}

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE __m256i Load32(const Number* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE void WriteAvx2(Number* out, const Number* tails,
                                                              const Number* pattern,
                                                              std::size_t size, const Number* limit,
                                                              int k) {
  const auto block = [&](std::size_t at, unsigned phase) COMBOBENCH_TARGET_AVX2 {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at),
                        _mm256_or_si256(Load32(tails + at), Load32(pattern + phase)));
  };
  const auto [at, phase] = WholeBlocks<32>(size, k, block);
  if (at == size) return;
  if (out + at + 32 <= limit) return block(at, phase);
  WriteBytes(out, tails, pattern, at, size, phase);
}

COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512(Number* out, const Number* tails,
                                                                  const Number* pattern,
                                                                  std::size_t size,
                                                                  const Number* limit, int k) {
  const auto block = [&](std::size_t at, unsigned phase) COMBOBENCH_TARGET_AVX512 {
    return _mm512_or_si512(_mm512_loadu_si512(tails + at), _mm512_loadu_si512(pattern + phase));
  };
  const auto store = [&](std::size_t at, unsigned phase) COMBOBENCH_TARGET_AVX512 {
    _mm512_storeu_si512(out + at, block(at, phase));
  };
  const auto [at, phase] = WholeBlocks<64>(size, k, store);
  if (at == size) return;
  if (out + at + 64 <= limit) return _mm512_storeu_si512(out + at, block(at, phase));
  const __mmask64 rest = (__mmask64{1} << (size - at)) - 1;  // fewer than 64 bytes
  _mm512_mask_storeu_epi8(out + at, rest, block(at, phase));
}
#endif

}  // namespace combobench::combinations::detail
