/*
 * Assembles the default suite in a fixed order: the three enumerators, then each strategy on the
 * runs SuiteRuns gives it for the paths, then the yardsticks. The tuple and word entries are kept
 * by name because the yardstick entries are made from them.
 */
#include "combobench/bench/Catalogue.h"

#include "combobench/bench/ReferenceLists.h"
#include "combobench/bench/StrategyEntries.h"
#include "combobench/bench/SuiteRuns.h"
#include "combobench/bench/Yardsticks.h"
#include "combobench/enumeration/MaskEnumerator.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/enumeration/WordEnumerator.h"

namespace combobench::bench {

// `paths` must hold at least one path, since the yardsticks take its last one.
std::vector<SuiteEntry> SuiteEntries(const std::vector<VectorPath>& paths) {
  const SuiteEntry tuples =
      GuardedEntry("tuples/EnumAllTuples", GuardedCombinations, ReferenceTuples(),
                   [] { return std::int64_t{EnumAllTuples()}; });
  const SuiteEntry words = GuardedEntry("words/EnumAllWords", GuardedWordList, ReferenceWords(),
                                        [] { return std::int64_t{EnumAllWords()}; });
  std::vector<SuiteEntry> entries = {
      StrategyEntry<TDataList>("EnumAllValues", [](TDataList& list) { EnumAllValues(list); }),
      tuples,
      words,
  };
  // One strategy can add several entries, one for each run, told apart by the run's name and path.
  for (const Strategy& strategy : Strategies())
    for (const SuiteRun& run : SuiteRuns(strategy, paths))
      entries.push_back(TableEntry(strategy, run.name, run.path));
  // The yardsticks write into the lists of the workloads they are held against: the words' are
  // as long as the masks'.
  for (const YardstickRow& yardstick : Yardsticks())
    for (const SuiteEntry* workload : {&words, &tuples})
      entries.push_back(YardstickEntry(yardstick.kind, *workload, paths.back()));
  return entries;
}

}  // namespace combobench::bench
