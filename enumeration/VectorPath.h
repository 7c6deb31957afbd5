#pragma once

namespace combobench {

// Which code a strategy with vector variants runs.
enum class VectorPath { Portable, Avx2 };

// Avx2 where the processor has it, unless the environment variable COMBOBENCH_PORTABLE is set
// to a non-empty value other than "0"; Portable otherwise.
VectorPath BestVectorPath();

// Whether the processor can run `path`.
bool Supported(VectorPath path);
// Throws std::invalid_argument unless the processor can run `path`.
void RequireSupported(VectorPath path);

const char* Name(VectorPath path);

}  // namespace combobench
