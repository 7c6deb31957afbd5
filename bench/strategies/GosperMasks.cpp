#include "combobench/strategies/GosperMasks.h"

#include <bit>

#include "VectorTarget.h"

namespace combobench {
namespace {

// The same source for every path: what differs is the instructions the compiler may use (on the
// vector paths BMI's isolate-lowest-bit, trailing-zero count and shift by a register), which
// shorten the chain from one mask to the next, the whole cost of this strategy.
COMBOBENCH_FORCE_INLINE void Fill(std::uint64_t* out, std::size_t count) {
  std::uint64_t mask = 63;
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = mask;
    // The lowest run of ones moves up by one, and all of it but its top bit drops back to the
    // bottom: a shift by the count of trailing zeros where the textbook divides by the lowest
    // bit, and the textbook's two shifts in one.
    const std::uint64_t lowest = mask & (~mask + 1);
    const std::uint64_t ripple = mask + lowest;
    mask = ((ripple ^ mask) >> (std::countr_zero(mask) + 2)) | ripple;
  }
}

void FillPortable(std::uint64_t* out, std::size_t count) { Fill(out, count); }

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 void FillAvx2(std::uint64_t* out, std::size_t count) { Fill(out, count); }

COMBOBENCH_TARGET_AVX512 void FillAvx512(std::uint64_t* out, std::size_t count) {
  Fill(out, count);
}
#endif

}  // namespace

void GosperMasks(std::span<std::uint64_t> list, VectorPath path) {
  const Variants<std::uint64_t*, std::size_t> variants = {
      &FillPortable, COMBOBENCH_X86_ONLY(&FillAvx2), COMBOBENCH_X86_ONLY(&FillAvx512)};
  Dispatch(path, variants, list.data(), list.size());
}

void GosperMasks(TDataList& list, VectorPath path) {
  GosperMasks(std::span<std::uint64_t>(list), path);
}

}  // namespace combobench
