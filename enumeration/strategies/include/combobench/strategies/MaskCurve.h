#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "combobench/common/VectorPath.h"

namespace combobench {

// The mask strategies on lists of every six-bit mask below bit n, C(n, 6) entries in ascending
// order, for n from CurveMinBits to CurveMaxBits (64 KB at 16, 260 MB at 56): how their cost
// per combination follows the list's size, past the caches.
inline constexpr int CurveMinBits = 6;
inline constexpr int CurveMaxBits = 56;

// C(n, 6). Throws std::invalid_argument outside CurveMinBits..CurveMaxBits.
std::size_t CurveLength(int n);

// Each fills `list`, whose size must be CurveLength(n) (std::invalid_argument otherwise, writing
// nothing), as the strategy of the same name fills the window's list; the table strategies throw
// std::invalid_argument, writing nothing, where the processor cannot run `path`.
void GosperMasks(std::span<std::uint64_t> list, int n);
void PairTableMasks(std::span<std::uint64_t> list, int n, VectorPath path);
void TripleTableMasks(std::span<std::uint64_t> list, int n, VectorPath path);

}  // namespace combobench
