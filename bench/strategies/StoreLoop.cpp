#include "combobench/strategies/StoreLoop.h"

#include <cstdint>
#include <cstring>

#include "VectorTarget.h"

namespace combobench {
namespace {

// YardstickByte in every byte of a word, read once through volatile: a compiler that saw a
// constant would turn each loop into a call of memset, the very thing this is held against.
std::uint64_t Word() {
  volatile std::uint64_t word = 0x0101010101010101u * std::to_integer<std::uint64_t>(YardstickByte);
  return word;
}

void StorePortable(std::byte* out, std::size_t size) {
  const std::uint64_t word = Word();
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) std::memcpy(out + at, &word, 8);
  for (; at < size; ++at) out[at] = std::byte(word);
}

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 void StoreAvx2(std::byte* out, std::size_t size) {
  const __m256i word = _mm256_set1_epi64x(static_cast<long long>(Word()));
  std::size_t at = 0;
  for (; at + 32 <= size; at += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), word);
  StorePortable(out + at, size - at);
}

COMBOBENCH_TARGET_AVX512 void StoreAvx512(std::byte* out, std::size_t size) {
  const __m512i word = _mm512_set1_epi64(static_cast<long long>(Word()));
  std::size_t at = 0;
  for (; at + 64 <= size; at += 64) _mm512_storeu_si512(out + at, word);
  const __mmask64 rest = size - at == 64 ? ~__mmask64{0} : (__mmask64{1} << (size - at)) - 1;
  _mm512_mask_storeu_epi8(out + at, rest, word);
}
#endif

}  // namespace

void StoreLoop(std::span<std::byte> bytes, VectorPath path) {
  const Variants<std::byte*, std::size_t> variants = {
      &StorePortable, COMBOBENCH_X86_ONLY(&StoreAvx2), COMBOBENCH_X86_ONLY(&StoreAvx512)};
  Dispatch(path, variants, bytes.data(), bytes.size());
}

}  // namespace combobench
