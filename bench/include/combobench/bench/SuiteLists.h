#pragma once

#include "combobench/enumeration/Combination.h"
#include "combobench/enumeration/GuardedList.h"

namespace combobench::bench {

// The lists the suite's mask and tuple strategies fill (the window's mask run fills its own),
// between guards, cache-line aligned like the window's unit-level lists, so that strategies
// compare fairly; defined for TDataList and TCombinationList.
template <class List>
GuardedList<List>& SuiteList();
TDataList& MaskList();
TCombinationList& TupleList();

// What a list of the kind must hold after every pass: the window's own list.
template <class List>
const List& Reference();

}  // namespace combobench::bench
