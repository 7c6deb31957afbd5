#pragma once

#include <cstddef>
#include <span>

#include "combobench/common/VectorPath.h"

namespace combobench {

// A yardstick beside memset: writes zeros over `bytes` with the plainest loop of stores `path`
// has (8-byte words, 32-byte AVX2 or 64-byte AVX-512 registers), unaligned where the span is.
// Throws std::invalid_argument, writing nothing, where the processor cannot run `path`.
void StoreLoop(std::span<std::byte> bytes, VectorPath path);

}  // namespace combobench
