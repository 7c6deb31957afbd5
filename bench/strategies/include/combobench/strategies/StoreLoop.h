#pragma once

#include <cstddef>
#include <span>

#include "combobench/common/VectorPath.h"

namespace combobench {

// The byte the yardsticks write. Not zero: past its cache a machine may write a line of zeros for
// less than any other (one wrote zeros with memset at 0.45-0.49x the time of 0x5a from 84 MB on,
// and with this loop at 0.88-0.9x), and no line of a list of combinations is zeros.
inline constexpr std::byte YardstickByte{0x5a};

// A yardstick beside memset: writes YardstickByte over `bytes` with the plainest loop of stores
// `path` has (8-byte words, 32-byte AVX2 or 64-byte AVX-512 registers), unaligned where the span
// is. Throws std::invalid_argument, writing nothing, where the processor cannot run `path`.
void StoreLoop(std::span<std::byte> bytes, VectorPath path);

}  // namespace combobench
