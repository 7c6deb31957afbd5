#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace combobench {

// Emits no instruction, but the compiler must assume all memory was read and written here, so
// stores before it cannot be dropped, merged with later passes or moved past it.
inline void CompilerBarrier() {
#if defined(_MSC_VER) && !defined(__clang__)
  _ReadWriteBarrier();
#else
  asm volatile("" ::: "memory");
#endif
}

}  // namespace combobench
