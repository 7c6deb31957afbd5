#pragma once

#include "combobench/common/VectorPath.h"
#include "combobench/enumeration/Combination.h"

namespace combobench {

// The window's lists as the library writes any C(n, k), at (33, 6): its general writers, which
// know nothing of the window, held against the strategies made for it. Each throws
// std::invalid_argument, writing nothing, where the processor cannot run `path`.

// On the calling thread.
void LibraryFill(TDataList& list, VectorPath path);
void LibraryFill(TCombinationList& list, VectorPath path);

// On the library's kept threads, as many as LibraryParallelThreads(), created at the first call.
void LibraryParallelFill(TDataList& list, VectorPath path);
void LibraryParallelFill(TCombinationList& list, VectorPath path);

// The processors the process may use, on which the parallel fill runs.
int LibraryParallelThreads();

}  // namespace combobench
