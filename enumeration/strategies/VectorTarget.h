#pragma once

#include <stdexcept>
#include <string>

#include "combobench/common/VectorPath.h"

// Lets one function use AVX2 or AVX-512 while the rest of the program stays portable x86-64;
// only Dispatch calls them, once the processor is known to run them.
#if defined(__GNUC__) && defined(__x86_64__)
#define COMBOBENCH_HAS_X86_VECTORS 1
// Each path also takes the bit-manipulation instructions (BMI1, BMI2) that every processor with
// its vectors has, and that Supported requires: the scalar code beside the vectors uses them.
#define COMBOBENCH_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2")))
#define COMBOBENCH_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,bmi,bmi2")))
#define COMBOBENCH_FORCE_INLINE __attribute__((always_inline)) inline
#define COMBOBENCH_X86_ONLY(function) function
#include <immintrin.h>
#else
#define COMBOBENCH_HAS_X86_VECTORS 0
#define COMBOBENCH_TARGET_AVX2
#define COMBOBENCH_TARGET_AVX512
#define COMBOBENCH_FORCE_INLINE inline
#define COMBOBENCH_X86_ONLY(function) nullptr
#endif

namespace combobench {

// A strategy's code per vector path; null where it has none (or the compiler cannot build it,
// COMBOBENCH_X86_ONLY).
template <class... Parameters>
struct Variants {
  void (*portable)(Parameters...);
  void (*avx2)(Parameters...) = nullptr;
  void (*avx512)(Parameters...) = nullptr;
};

// Calls the variant for `path` with `args`. Throws std::invalid_argument, calling nothing, where
// the processor cannot run `path` or the strategy has no code for it.
template <class... Parameters, class... Arguments>
void Dispatch(VectorPath path, const Variants<Parameters...>& variants, Arguments&&... args) {
  RequireSupported(path);
  void (*chosen)(Parameters...) = path == VectorPath::Avx512 ? variants.avx512
                                  : path == VectorPath::Avx2 ? variants.avx2
                                                             : variants.portable;
  if (chosen == nullptr)
    throw std::invalid_argument(std::string("this strategy has no ") + Name(path) + " path");
  chosen(std::forward<Arguments>(args)...);
}

}  // namespace combobench
