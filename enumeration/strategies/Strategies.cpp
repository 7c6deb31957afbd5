/*
 * Gives list fills with different parameters one signature, a list and a StrategyContext, and
 * publishes them by name in a single table.
 */
#include "combobench/strategies/Strategies.h"

#include "combobench/strategies/GosperMasks.h"
#include "combobench/strategies/PairTable.h"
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

void GosperFill(TDataList& list, const StrategyContext&) { GosperMasks(list); }

}  // namespace

std::span<const Strategy> Strategies() {
  // Static, since the returned span only points at it. The flag is true for the fills that use
  // context.path; the last number is how many threads write.
  static const Strategy table[] = {
      {"GosperMasks", &GosperFill, false, 1},
      {"PairTableMasks", &PairTableFill<TDataList>, true, 1},
      {"PairTableTuples", &PairTableFill<TCombinationList>, true, 1},
      {"TwoThreadMasks", &TwoThreadFill<TDataList>, true, 2},
      {"TwoThreadTuples", &TwoThreadFill<TCombinationList>, true, 2},
  };
  return table;
}

}  // namespace combobench
