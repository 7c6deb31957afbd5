/*
 * Keeps one guarded list per list type for suite entries to write into, and maps each list type to
 * the reference list it is checked against.
 */
#include "combobench/bench/SuiteLists.h"

#include <memory>

#include "combobench/bench/ReferenceLists.h"

namespace combobench::bench {

template <class List>
GuardedList<List>& SuiteList() {
  // Built on first call, then shared.
  static const auto storage = std::make_unique<GuardedList<List>>();
  return *storage;
}
template GuardedList<TDataList>& SuiteList();
template GuardedList<TCombinationList>& SuiteList();

TDataList& MaskList() { return SuiteList<TDataList>().list; }
TCombinationList& TupleList() { return SuiteList<TCombinationList>().list; }

template <>
const TDataList& Reference() {
  return ReferenceMasks();
}
template <>
const TCombinationList& Reference() {
  return ReferenceTuples();
}

}  // namespace combobench::bench
