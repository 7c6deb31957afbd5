#pragma once

#include <type_traits>
#include <utility>

#include "combobench/common/VectorPath.h"

// Lets one function use AVX2 while the rest of the program stays portable x86-64; callers must
// check Supported(VectorPath::Avx2) first, which Dispatch does.
#if defined(__GNUC__) && defined(__x86_64__)
#define COMBOBENCH_HAS_AVX2 1
#define COMBOBENCH_TARGET_AVX2 __attribute__((target("avx2")))
#define COMBOBENCH_FORCE_INLINE __attribute__((always_inline)) inline
#define COMBOBENCH_AVX2_ONLY(function) function
#include <immintrin.h>
#else
#define COMBOBENCH_HAS_AVX2 0
#define COMBOBENCH_TARGET_AVX2
#define COMBOBENCH_FORCE_INLINE inline
#define COMBOBENCH_AVX2_ONLY(function) nullptr
#endif

namespace combobench {

// Calls the variant for `path` with `args`; `avx2` is null where the compiler cannot build it
// (COMBOBENCH_AVX2_ONLY), and then no processor is said to run it either. Throws
// std::invalid_argument, calling nothing, where the processor cannot run `path`.
template <class... Parameters, class... Arguments>
void Dispatch(VectorPath path, void (*portable)(Parameters...),
              std::type_identity_t<void (*)(Parameters...)> avx2, Arguments&&... args) {
  RequireSupported(path);
  if (path == VectorPath::Avx2 && avx2 != nullptr) return avx2(std::forward<Arguments>(args)...);
  portable(std::forward<Arguments>(args)...);
}

}  // namespace combobench
