#pragma once

// Lets one function use AVX2 while the rest of the program stays portable x86-64; callers must
// check Supported(VectorPath::Avx2) first.
#if defined(__GNUC__) && defined(__x86_64__)
#define COMBOBENCH_HAS_AVX2 1
#define COMBOBENCH_TARGET_AVX2 __attribute__((target("avx2")))
#define COMBOBENCH_FORCE_INLINE __attribute__((always_inline)) inline
#include <immintrin.h>
#else
#define COMBOBENCH_HAS_AVX2 0
#define COMBOBENCH_TARGET_AVX2
#define COMBOBENCH_FORCE_INLINE inline
#endif
