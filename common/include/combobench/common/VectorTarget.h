#pragma once

// Lets one function use AVX2 or AVX-512 while the rest stays portable x86-64;
// such a function is called only once the processor is known to run it.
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
