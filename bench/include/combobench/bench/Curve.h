#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "combobench/bench/Entry.h"
#include "combobench/bench/Options.h"
#include "combobench/bench/SpaceEntries.h"
#include "combobench/common/VectorPath.h"

namespace combobench::bench {

// The sizes of the cost curve: lists of C(n, 6) masks for these n, from 64 KB to 260 MB.
inline constexpr int CurveBits[] = {16, 20, 24, 28, 33, 38, 42, 46, 50, 53, 56};

// The cost curve, which --combobench_curve=true runs in place of the default suite: for each n of
// `bits`, the mask strategies on a list of C(n, 6) masks (Gosper's hack and the pair and triple
// tables, on `path`), named "masks<n>/<strategy>", each checked against a list built by six nested
// loops; and each yardstick of the same bytes (and on AVX-512 the triple table with
// non-temporal stores, always and chosen by size). The lists are allocated here, once per n, and
// only for an n of which `selected` takes some entry's name: about 1.4 GB for every n up to 56,
// none where built NamesOnly.
// Throws std::runtime_error saying which list and how many megabytes where memory runs out.
std::vector<SuiteEntry> CurveEntries(VectorPath path,
                                     const std::function<bool(const std::string& name)>& selected,
                                     const std::vector<int>& bits = {std::begin(CurveBits),
                                                                     std::end(CurveBits)},
                                     Build build = Build::Runnable);

// The cost curve over k (--combobench_curve_k): the library's fills of masks and tuples, on one
// thread and on every usable CPU, on the spaces of k of n for several k, each panel's n chosen
// so that its lists of masks run from CurveLowBytes to CurveHighBytes.
inline constexpr std::uint64_t CurveLowBytes = 64'000;
inline constexpr std::uint64_t CurveHighBytes = 1'000'000'000;

// The rows of a space (of SpaceRows) the curve over k times.
inline constexpr const char* CurveKRows[] = {"masks%/Fill", "masks%/FillAll", "tuples%/Fill",
                                             "tuples%/FillAll"};

// The pairs of the panel of `k` (HalfOfN: k = n/2, n even), in ascending n: of the n <= 64
// whose C(n, k) masks take from `low` to `high` bytes, the smallest and the largest, and between
// them the n whose list is nearest by ratio to low x 4, low x 16, and so on up to `high`. Empty
// where no list lies in that range.
std::vector<SpaceSize> CurvePanelPairs(int k, std::uint64_t low = CurveLowBytes,
                                       std::uint64_t high = CurveHighBytes);
// Every panel's pairs, each pair once, panel by panel in the order of `ks`.
std::vector<SpaceSize> CurveOverKPairs(const std::vector<int>& ks,
                                       std::uint64_t low = CurveLowBytes,
                                       std::uint64_t high = CurveHighBytes);
// Why `k` has no panel, as the end of a sentence that starts with the flag; empty where it has.
std::string CurvePanelProblem(int k);
// The panels as the result file's context names them for the chart: "3,4,6,n/2".
std::string CurvePanelsText(const std::vector<int>& ks);

// The pairs of `pairs` the curve builds (those of which the filter `selected` takes one of the
// curve's entries) that fit in `available` bytes together with their references (SpaceBytes),
// in the order given: the smaller first, and from the first that no longer fits on, the larger
// are skipped; `notice` says which, what they need and what is available, in one sentence.
// Nothing is skipped where the system says nothing of its memory.
struct CurveFit {
  std::vector<SpaceSize> kept, skipped;
  std::string notice;
};
CurveFit FitCurve(const std::vector<SpaceSize>& pairs,
                  const std::function<bool(const std::string& name)>& selected,
                  std::optional<std::uint64_t> available);

// The entries of the curve over k on `pairs`: of each pair of which the filter `selected` takes
// one of these entries, the rows of CurveKRows (named as SpaceEntries names them,
// "masks8of42/FillAll") and each yardstick of the bytes of its mask and of its tuple list, once
// per size; made by SpaceEntries, every list checked against its plain reference before and
// after timing, between guards. The other rows of a space are neither built nor run.
// Built NamesOnly, no list or reference is.
std::vector<SuiteEntry> CurveOverKEntries(
    const std::vector<SpaceSize>& pairs,
    const std::function<bool(const std::string& name)>& selected,
    const LibraryCalls& library = Library(), Build build = Build::Runnable);

}  // namespace combobench::bench
