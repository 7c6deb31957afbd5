#pragma once

#include "combobench/common/HelperThread.h"
#include "combobench/common/VectorPath.h"
#include "combobench/strategies/ListTraits.h"
#include "combobench/strategies/PairTable.h"

namespace combobench {

// A range strategy on two threads: the helper writes the list from `split` on with
// `range(list, from, to, path)` while the caller writes the part before it. Returns once both
// are done; rethrows what either threw (an unsupported path).
template <class List, class Range>
void TwoThreadRanges(List& list, HelperThread& helper, VectorPath path, Split split, Range range) {
  using Traits = ListTraits<List>;
  helper.Run([&] { range(list, split, Traits::End, path); },
             [&] { range(list, Traits::Begin, split, path); });
}

// The pair-table strategy on two threads, split at the list's Half.
template <class List>
void TwoThread(List& list, HelperThread& helper, VectorPath path) {
  TwoThreadRanges(
      list, helper, path, ListTraits<List>::Half,
      [](List& l, Split from, Split to, VectorPath p) { PairTableRange(l, from, to, p); });
}

}  // namespace combobench
