#include "combobench/bench/StrategyEntries.h"

#include <chrono>
#include <variant>

#include "combobench/bench/SuiteLists.h"
#include "combobench/common/HelperThread.h"
#include "combobench/platform/Processors.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench::bench {
namespace {

HelperThread& Helper() {
  // Created with the first entry, after the suite has raised its thread's priority, which it
  // inherits, and before any pass runs pinned to a CPU, which it would inherit too; it spins
  // between jobs only where it has a CPU of its own.
  static HelperThread helper(UsableProcessors() > 1 ? HelperThread::DefaultSpin
                                                    : std::chrono::nanoseconds::zero());
  return helper;
}

}  // namespace

template <class List>
SuiteEntry StrategyEntry(const std::string& name, std::function<void(List&)> fill, int threads) {
  GuardedList<List>& guarded = SuiteList<List>();  // looked up here, not in every timed pass
  SuiteEntry entry = GuardedEntry(std::string(ListTraits<List>::Name) + "/" + name, guarded,
                                  Reference<List>(), [fill, &list = guarded.list] {
                                    fill(list);
                                    return std::int64_t{CombinationCount};
                                  });
  entry.threads = threads;
  return entry;
}
template SuiteEntry StrategyEntry(const std::string&, std::function<void(TDataList&)>, int);
template SuiteEntry StrategyEntry(const std::string&, std::function<void(TCombinationList&)>, int);

SuiteEntry TableEntry(const Strategy& strategy, const std::string& name, VectorPath path) {
  return std::visit(
      [&]<class List>(StrategyFill<List> fill) {
        return StrategyEntry<List>(
            name,
            [fill, path, &helper = Helper()](List& list) {
              fill(list, {path, helper});
            },
            strategy.threads);
      },
      strategy.fill);
}

}  // namespace combobench::bench
