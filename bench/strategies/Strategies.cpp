/*
 * Lists the strategies that write the window's mask and tuple lists, and tells which vector paths
 * each can run on this processor. Small adapters give fills with differing parameters one
 * signature, taking from the context just the path or helper they need. Strategies() keeps the
 * adapters' addresses in a table, where the list type decides which alternative of the fill
 * variant a row holds.
 */
#include "combobench/strategies/Strategies.h"

#include "combobench/strategies/GosperMasks.h"
#include "combobench/strategies/LibraryFill.h"
#include "combobench/strategies/SpillStoreTuples.h"
#include "combobench/strategies/TripleTable.h"
#include "combobench/strategies/TwoThread.h"

namespace combobench {
namespace {

void GosperFill(TDataList& list, const StrategyContext& context) {
  GosperMasks(list, context.path);
}

void TripleTableFill(TCombinationList& list, const StrategyContext& context) {
  using Traits = ListTraits<TCombinationList>;
  TripleTableRange(list, Traits::Begin, Traits::End, context.path);
}

void TwoThreadTripleFill(TCombinationList& list, const StrategyContext& context) {
  // The helper writes from (4, 10) on, index 590,044, while the caller writes records 0 to
  // 590,043; the ranges share no byte, so the threads need no lock.
  TwoThreadRanges(list, context.helper, context.path, TripleTableHalf,
                  [](TCombinationList& l, Split from, Split to, VectorPath path) {
                    TripleTableRange(l, from, to, path);
                  });
}

template <class List>
void LibraryOneThread(List& list, const StrategyContext& context) {
  LibraryFill(list, context.path);
}

template <class List>
void LibraryAllThreads(List& list, const StrategyContext& context) {
  LibraryParallelFill(list, context.path);
}

void SpillStoreFill(TCombinationList& list, const StrategyContext&) { SpillStoreTuples(list); }

// The table's rows keep spans over these arrays, so they must live as long as it does.
constexpr VectorPath AllPaths[] = {VectorPath::Portable, VectorPath::Avx2, VectorPath::Avx512};
constexpr VectorPath PortableOnly[] = {VectorPath::Portable};

}  // namespace

std::span<const Strategy> Strategies() {
  // Built at the first call, which fixes the library's thread count; static, so the returned span
  // stays valid.
  static const Strategy table[] = {
      {"GosperMasks", &GosperFill, AllPaths, 1, true},
      {"SpillStoreTuples", &SpillStoreFill, PortableOnly, 1},
      {"TripleTableTuples", &TripleTableFill, AllPaths, 1},
      {"TwoThreadTripleTuples", &TwoThreadTripleFill, AllPaths, 2},
      {"LibraryFill", &LibraryOneThread<TDataList>, AllPaths, 1},
      {"LibraryFill", &LibraryOneThread<TCombinationList>, AllPaths, 1},
      {"LibraryParallelFill", &LibraryAllThreads<TDataList>, AllPaths, LibraryParallelThreads()},
      {"LibraryParallelFill", &LibraryAllThreads<TCombinationList>, AllPaths,
       LibraryParallelThreads()},
  };
  return table;
}

std::vector<VectorPath> RunnablePaths(const Strategy& strategy) {
  std::vector<VectorPath> paths;
  for (VectorPath path : strategy.paths)
    if (Supported(path)) paths.push_back(path);
  return paths;
}

}  // namespace combobench
