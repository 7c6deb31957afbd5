// Every five-card hand of 52 as masks, written by all the processors the process may use, and
// checked against the same list written on one thread.
#include <cstdio>
#include <vector>

#include "combobench/combinations/Fill.h"
#include "combobench/combinations/ParallelFill.h"

int main() {
  namespace combinations = combobench::combinations;
  const combinations::Space hands(52, 5);
  std::vector<combinations::Mask> parallel(hands.Count()), single(hands.Count());
  combinations::ParallelFiller filler;
  filler.FillMasks(hands, hands.All(), parallel);
  combinations::FillMasks(hands, hands.All(), single);
  std::printf("%zu hands on %d threads, the last 0x%llx: %s\n", parallel.size(), filler.Threads(),
              static_cast<unsigned long long>(parallel.back()),
              parallel == single ? "as on one thread" : "NOT as on one thread");
  return parallel == single ? 0 : 1;
}
