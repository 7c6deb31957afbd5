#include "combobench/strategies/Strategies.h"

#include "combobench/strategies/GosperMasks.h"
#include "combobench/strategies/LibraryFill.h"
#include "combobench/strategies/PairTable.h"
#include "combobench/strategies/SpillStoreTuples.h"
#include "combobench/strategies/TripleTable.h"
#include "combobench/strategies/TwoThread.h"

namespace combobench {
namespace {

template <class List>
void PairTableFill(List& list, const StrategyContext& context) {
  PairTable(list, context.path);
}

template <class List>
void TwoThreadFill(List& list, const StrategyContext& context) {
  TwoThread(list, context.helper, context.path);
}

void GosperFill(TDataList& list, const StrategyContext& context) {
  GosperMasks(list, context.path);
}

template <class List>
void TripleTableFill(List& list, const StrategyContext& context) {
  TripleTableRange(list, ListTraits<List>::Begin, ListTraits<List>::End, context.path);
}

template <class List>
void TwoThreadTripleFill(List& list, const StrategyContext& context) {
  TwoThreadRanges(
      list, context.helper, context.path, TripleTableHalf<List>,
      [](List& l, Split from, Split to, VectorPath path) { TripleTableRange(l, from, to, path); });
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

constexpr VectorPath AllPaths[] = {VectorPath::Portable, VectorPath::Avx2, VectorPath::Avx512};
constexpr VectorPath PortableOnly[] = {VectorPath::Portable};

}  // namespace

std::span<const Strategy> Strategies() {
  static const Strategy table[] = {
      {"GosperMasks", &GosperFill, AllPaths, 1, true},
      {"SpillStoreTuples", &SpillStoreFill, PortableOnly, 1},
      {"PairTableMasks", &PairTableFill<TDataList>, AllPaths, 1},
      {"PairTableTuples", &PairTableFill<TCombinationList>, AllPaths, 1},
      {"TwoThreadMasks", &TwoThreadFill<TDataList>, AllPaths, 2},
      {"TwoThreadTuples", &TwoThreadFill<TCombinationList>, AllPaths, 2},
      {"TripleTableMasks", &TripleTableFill<TDataList>, AllPaths, 1},
      {"TripleTableTuples", &TripleTableFill<TCombinationList>, AllPaths, 1},
      {"TwoThreadTripleMasks", &TwoThreadTripleFill<TDataList>, AllPaths, 2},
      {"TwoThreadTripleTuples", &TwoThreadTripleFill<TCombinationList>, AllPaths, 2},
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
