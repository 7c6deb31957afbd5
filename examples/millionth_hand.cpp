// The 1,000,000th hand of seven cards from 52, in lexicographic order: rank 999,999.
#include <array>
#include <cstdio>

#include "combobench/combinations/Space.h"

int main() {
  namespace combinations = combobench::combinations;
  const combinations::Space hands(52, 7);
  std::array<combinations::Number, 7> hand;
  hands.TupleAt(999'999, hand);
  std::printf("hand 1,000,000 of %llu:", static_cast<unsigned long long>(hands.Count()));
  for (combinations::Number card : hand) std::printf(" %d", card);
  std::printf("\n");
}
