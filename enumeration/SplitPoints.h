#pragma once

#include <cstdint>

namespace combobench {

constexpr std::int64_t Binomial(int n, int k) {
  if (k < 0 || n < k) return 0;
  std::int64_t result = 1;
  for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
  return result;
}

// In the ascending mask list, the index of the first mask whose two highest bits are x6 > x5:
// every mask with a lower highest bit, then those under x6 with a lower second bit.
constexpr std::int64_t MaskIndex(int x6, int x5) { return Binomial(x6, 6) + Binomial(x5, 5); }

// In the lexicographic tuple list, the index of the first record starting (a, b): the records
// with a smaller first number, then those under a with a smaller second one.
constexpr std::int64_t TupleIndex(int a, int b) {
  std::int64_t index = 0;
  for (int i = 1; i < a; ++i) index += Binomial(33 - i, 5);
  for (int j = a + 1; j < b; ++j) index += Binomial(33 - j, 4);
  return index;
}

// Where two threads split each list: the outer-loop boundary nearest to the middle.
struct MaskSplit {
  int x6, x5;
};
struct TupleSplit {
  int a, b;
};
inline constexpr MaskSplit MaskHalf = {29, 27};  // index 555,750 of 1,107,568
inline constexpr TupleSplit TupleHalf = {4, 7};  // index 551,818 of 1,107,568

}  // namespace combobench
