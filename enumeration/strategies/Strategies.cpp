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
  static const Strategy table[] = {
      {"GosperMasks", &GosperFill, false},
      {"PairTableMasks", &PairTableFill<TDataList>, true},
      {"PairTableTuples", &PairTableFill<TCombinationList>, true},
      {"TwoThreadMasks", &TwoThreadFill<TDataList>, true},
      {"TwoThreadTuples", &TwoThreadFill<TCombinationList>, true},
  };
  return table;
}

}  // namespace combobench
