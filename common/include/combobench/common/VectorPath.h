#pragma once

#include <vector>

namespace combobench {

// Which code a strategy with vector variants runs, in order of preference.
enum class VectorPath { Portable, Avx2 };

// Avx2 where the processor has it, Portable otherwise.
VectorPath BestVectorPath();

// Every path the processor can run, Portable first.
std::vector<VectorPath> SupportedPaths();

// Whether the processor can run `path`.
bool Supported(VectorPath path);
// Throws std::invalid_argument unless the processor can run `path`.
void RequireSupported(VectorPath path);

// The path's name as the suite's benchmark names carry it ("portable", "avx2"); "unknown" for a
// value outside the enumeration.
const char* Name(VectorPath path);

}  // namespace combobench
