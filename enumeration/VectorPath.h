#pragma once

namespace combobench {

// Which code a strategy with vector variants runs.
enum class VectorPath { Portable, Avx2 };

// Avx2 where the processor has it, unless the environment variable COMBOBENCH_PORTABLE holds a
// true setting; Portable otherwise.
VectorPath BestVectorPath();

// Whether an environment setting says yes: "1", "true", "yes" or "on", in any case. Unset, empty,
// "0", "false", "no", "off" and anything else say no.
bool IsTrueSetting(const char* value);

// Whether the processor can run `path`.
bool Supported(VectorPath path);
// Throws std::invalid_argument unless the processor can run `path`.
void RequireSupported(VectorPath path);

// The path's name as the suite's benchmark names carry it ("portable", "avx2"); "unknown" for a
// value outside the enumeration.
const char* Name(VectorPath path);

}  // namespace combobench
