/*
 * Builds the expected lists on first use and keeps them for the rest of the program. The masks
 * derive from the tuples, so asking for masks first builds both.
 */
#include "combobench/bench/ReferenceLists.h"

#include <algorithm>
#include <memory>

namespace combobench::bench {

const TCombinationList& ReferenceTuples() {
  static const auto list = [] {
    auto tuples = std::make_unique<TCombinationList>();
    TCombination current = {1, 2, 3, 4, 5, 6};
    for (TCombination& record : *tuples) {
      record = current;
      // Advance the rightmost position that can still move, reset the ones after it.
      int k = 5;
      while (k >= 0 && current[k] == 28 + k) --k;
      // With all six positions at their maxima, 28 to 33, the last combination has just been
      // stored.
      if (k < 0) break;
      ++current[k];
      for (int j = k + 1; j < 6; ++j) current[j] = std::uint8_t(current[j - 1] + 1);
    }
    return tuples;
  }();
  return *list;
}

const TDataList& ReferenceMasks() {
  static const auto list = [] {
    auto masks = std::make_unique<TDataList>();
    const TCombinationList& tuples = ReferenceTuples();
    for (std::size_t i = 0; i < tuples.size(); ++i) {
      std::uint64_t mask = 0;
      for (std::uint8_t number : tuples[i]) mask |= std::uint64_t{1} << (number - 1);
      (*masks)[i] = mask;
    }
    // Lexicographic tuples do not give ascending masks: {1,2,3,4,5,33} precedes {1,2,3,4,6,7} but
    // has the larger mask.
    std::sort(masks->begin(), masks->end());
    return masks;
  }();
  return *list;
}

const TDataList& ReferenceWords() {
  static const auto list = std::make_unique<TDataList>();
  return *list;
}

}  // namespace combobench::bench
