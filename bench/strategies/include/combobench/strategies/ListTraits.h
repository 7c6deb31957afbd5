#pragma once

#include <compare>
#include <cstdint>

#include "combobench/enumeration/Combination.h"

namespace combobench {

// The number of ways to choose k of n; 0 where k < 0 or n < k.
constexpr std::int64_t Binomial(int n, int k) {
  if (k < 0 || n < k) return 0;
  std::int64_t result = 1;
  for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
  return result;
}

// A boundary of a list's two outer loops: the first entry whose two outer numbers are
// (outer, inner). Boundaries order as the list does.
struct Split {
  int outer, inner;
  friend constexpr auto operator<=>(const Split&, const Split&) = default;
};

// What the strategies need to know of a list kind: its name in the suite, and where its outer
// boundaries stand.
template <class List>
struct ListTraits;

// The ascending masks; the outer numbers are the two highest bits (x6, x5).
template <>
struct ListTraits<TDataList> {
  static constexpr const char* Name = "masks";
  // The index of the first mask whose two highest bits are x6 > x5: every mask with a lower
  // highest bit, then those under x6 with a lower second bit.
  static constexpr std::int64_t Index(Split at) {
    return Binomial(at.outer, 6) + Binomial(at.inner, 5);
  }
  static constexpr Split Begin = {5, 4};  // index 0
  static constexpr Split End = {33, 0};   // index CombinationCount
};

// The lexicographic tuples; the outer numbers are the first two (a, b).
template <>
struct ListTraits<TCombinationList> {
  static constexpr const char* Name = "tuples";
  // The index of the first record starting (a, b): the records with a smaller first number,
  // then those under a with a smaller second one.
  static constexpr std::int64_t Index(Split at) {
    std::int64_t index = 0;
    for (int i = 1; i < at.outer; ++i) index += Binomial(33 - i, 5);
    for (int j = at.outer + 1; j < at.inner; ++j) index += Binomial(33 - j, 4);
    return index;
  }
  static constexpr Split Begin = {1, 2};  // index 0
  static constexpr Split End = {29, 0};   // index CombinationCount
};

}  // namespace combobench
