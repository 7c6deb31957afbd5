#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "enumeration/Combination.h"

namespace combobench::bench {

// One timed thing of the suite.
struct SuiteEntry {
  std::string name;
  // Bytes one pass writes: what it is held against.
  std::size_t bytes;
  // One pass; returns the count of combinations it reports (or written bytes for a baseline).
  std::function<std::int64_t()> pass;
  // Checks the output of the pass just made; returns what is wrong, empty when right.
  std::function<std::string(std::int64_t count)> verify;
  // Whether this is a memset baseline rather than a workload.
  bool baseline = false;
};

// The lists the suite's mask and tuple strategies fill (the window's mask run fills its own).
TDataList& MaskList();
TCombinationList& TupleList();

// The three workloads of the window, on the same functions and lists; the faster strategies for
// the same mask and tuple lists (vector variants only where the processor runs them); and the two
// baselines. Names are "<list>/<strategy>[/<variant>]".
std::vector<SuiteEntry> SuiteEntries();

// Registers each entry with Google Benchmark. An entry whose first pass fails its check is
// reported as an error and never timed.
void RegisterSuite(const std::vector<SuiteEntry>& entries);

}  // namespace combobench::bench
