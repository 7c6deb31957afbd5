// How many tickets a 6-of-49 lottery has, and the rank of one ticket.
#include <array>
#include <cstdio>

#include "combobench/combinations/Space.h"

int main() {
  namespace combinations = combobench::combinations;
  const combinations::Space lottery(49, 6);
  const std::array<combinations::Number, 6> ticket = {3, 11, 19, 27, 38, 45};
  std::printf("6 of 49: %llu tickets\n", static_cast<unsigned long long>(lottery.Count()));
  std::printf("3 11 19 27 38 45 is ticket %llu\n",
              static_cast<unsigned long long>(lottery.RankOfTuple(ticket)));
}
