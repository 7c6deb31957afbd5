#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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
// nothing); each throws std::invalid_argument, writing nothing, where the processor cannot run
// `path`. Gosper's rule as GosperMasks writes the window's list; the triple table as the
// library's mask writer, whose runs at six bits are those of a table of three bits.
void GosperMasks(std::span<std::uint64_t> list, int n, VectorPath path);
void TripleTableMasks(std::span<std::uint64_t> list, int n, VectorPath path);

// The triple table on AVX-512 with non-temporal stores, which bypass the caches: a variant for
// lists larger than the last-level cache. Throws std::invalid_argument as above, and where the
// processor has no AVX-512.
void TripleTableMasksStreaming(std::span<std::uint64_t> list, int n);

// The triple table on `path`, streaming where `path` is AVX-512 and the list is larger than
// `last_level_cache` bytes, cached otherwise: the variant chosen by size.
void TripleTableMasksBySize(std::span<std::uint64_t> list, int n, VectorPath path,
                            std::size_t last_level_cache);

// A row of the cost curve: a strategy above, run on lists of every size. Adding one to the curve
// is a row in the table of MaskCurve.cpp.
struct CurveStrategy {
  // Its entries are "masks<n>/<name>", followed by "/<path>" where `named_by_path`.
  const char* name;
  bool named_by_path;
  // Run only where the curve's path is AVX-512 (the streaming variants), else on every path.
  bool avx512_only;
  // Fills `list` of C(n, 6) masks on `path`; `last_level_cache` in bytes, for the variant
  // chosen by size.
  void (*fill)(std::span<std::uint64_t> list, int n, VectorPath path, std::size_t last_level_cache);
};

// Every strategy of the cost curve, in the order the curve lists them.
std::span<const CurveStrategy> CurveStrategies();

// Whether the curve runs `strategy` on `path`, and its entry's name for lists of C(n, 6).
bool CurveRuns(const CurveStrategy& strategy, VectorPath path);
std::string CurveName(const CurveStrategy& strategy, int n, VectorPath path);

}  // namespace combobench
