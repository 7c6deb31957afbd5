#pragma once

#include <functional>
#include <string>
#include <vector>

#include "combobench/bench/Entry.h"
#include "combobench/common/VectorPath.h"

namespace combobench::bench {

// The sizes of the cost curve: lists of C(n, 6) masks for these n, from 64 KB to 260 MB.
inline constexpr int CurveBits[] = {16, 20, 24, 28, 33, 38, 42, 46, 50, 53, 56};

// The cost curve, which --combobench_curve=true runs in place of the default suite: for each n of
// `bits`, the mask strategies on a list of C(n, 6) masks (Gosper's hack and the pair and triple
// tables, on `path`), named "masks<n>/<strategy>", each checked against a list built by six nested
// loops; and each yardstick of the same bytes (and on AVX-512 the triple table with
// non-temporal stores, always and chosen by size). The lists are allocated here, once per n, and
// only for an n of which `selected` takes some entry's name: about 1.4 GB for every n up to 56.
// Throws std::runtime_error saying which list and how many megabytes where memory runs out.
std::vector<SuiteEntry> CurveEntries(VectorPath path,
                                     const std::function<bool(const std::string& name)>& selected,
                                     const std::vector<int>& bits = {std::begin(CurveBits),
                                                                     std::end(CurveBits)});

}  // namespace combobench::bench
