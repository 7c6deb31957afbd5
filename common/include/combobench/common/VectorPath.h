#pragma once

#include <vector>

namespace combobench {

// Which code a strategy with vector variants runs, in order of preference.
enum class VectorPath { Portable, Avx2, Avx512 };

// The last path the processor can run: Avx512 (F, BW and VL), Avx2, or Portable. Both vector
// paths also need BMI1 and BMI2.
VectorPath BestVectorPath();

// Every path the processor can run, Portable first.
std::vector<VectorPath> SupportedPaths();

// Whether the processor can run `path`.
bool Supported(VectorPath path);
// Throws std::invalid_argument unless the processor can run `path`.
void RequireSupported(VectorPath path);

// The path's name as the suite's benchmark names carry it ("portable", "avx2", "avx512");
// "unknown" for a value outside the enumeration.
const char* Name(VectorPath path);

}  // namespace combobench
