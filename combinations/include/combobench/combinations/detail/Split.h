#pragma once

// Where a split fill's parts begin. Not part of the library's surface.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "combobench/combinations/Space.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations::detail {

// The lowest rank in (low, high] whose cost reaches `share`, or one at most `close` above it,
// for a cost that never falls as the rank grows, where cost(low) = low_cost < share <= high_cost
// = cost(high). A cost near a straight line (bytes plus runs) is found in a few calls: each guess
// is read off the line through the last two guesses (the secant; at first, the bracket's ends),
// which lie far enough apart for the runs' steps to even out, and a probe `close` past it, on
// the side the answer lies, most often closes the bracket. After four guesses that did not, the
// search halves the bracket (a cost far from a line): at most eight calls more than a bisection.
// Each call of `cost` is counted in `calls`, where given.
template <class Cost>
Rank FirstReaching(Rank low, double low_cost, Rank high, double high_cost, double share, Rank close,
                   const Cost& cost, int* calls = nullptr) {
  close = std::max<Rank>(close, 1);
  // The last two guesses, as doubles: ranks round, which only moves a guess.
  double before = static_cast<double>(high), before_cost = high_cost;
  double latest = static_cast<double>(low), latest_cost = low_cost;
  int guesses = 4;
  const auto ask = [&](Rank rank, bool guessed) {
    if (calls != nullptr) ++*calls;
    const double rank_cost = cost(rank);
    const bool below = rank_cost < share;
    (below ? low : high) = rank;
    (below ? low_cost : high_cost) = rank_cost;
    if (guessed) {
      before = latest;
      before_cost = latest_cost;
      latest = static_cast<double>(rank);
      latest_cost = rank_cost;
    }
    return below;
  };
  while (high - low > close) {
    const Rank width = high - low;
    const double slope = (latest_cost - before_cost) / (latest - before);
    if (guesses == 0 || !(slope > 0)) {
      guesses = 0;
      ask(low + width / 2, true);
      continue;
    }
    --guesses;
    // Clamped inside the bracket in doubles, and again once it is a rank. No count reaches 2^63,
    // so the conversion is defined.
    const double at = std::clamp(latest + (share - latest_cost) / slope - static_cast<double>(low),
                                 1.0, static_cast<double>(width - 1));
    const bool below = ask(low + std::clamp<Rank>(static_cast<Rank>(at), 1, width - 1), true);
    if (high - low > close)
      ask(below ? std::min(low + close, high - 1) : std::max(high - close, low + 1), false);
  }
  return high;
}

// The rank nearest `at` in [first, end] whose entry, of `width` bytes from `base` for `first`
// on, begins a 64-byte line; `at` where none in the range does (none does where `base` is
// misaligned to the width's power of two). A split's parts begin there, so that no
// two threads write one line: a store loop on 9 CPUs took 1-4 % longer in parts that shared a
// line at each end. At most 64 steps.
inline Rank LineAligned(Rank at, Rank first, Rank end, std::uintptr_t base, std::size_t width) {
  constexpr std::uintptr_t Line = 64;
  // The entries' lines repeat every `period` entries; the first that begins one, if any.
  const auto period = static_cast<Rank>(Line / std::gcd(width, std::size_t{Line}));
  Rank phase = 0;
  while (phase < period && (base + static_cast<std::uintptr_t>(phase) * width) % Line != 0) ++phase;
  if (phase == period) return at;
  // The aligned entries nearest `at` on either side, the higher only where it lies in range.
  const Rank from = at - first, last = end - first;
  Rank nearest = phase;
  if (from >= phase) {
    const Rank below = from - (from - phase) % period, above = below + period;
    nearest = from - below <= above - from || above > last ? below : above;
  }
  return nearest > last ? at : first + nearest;
}

// What a run's set-up costs a tuple writer, in bytes written: an estimate from the window's tuple
// list written by the suite's triple table, which has the same runs: its two halves took equal
// times at a split that gave the half with 1,560 more runs 72,520 fewer records (about 280 bytes
// a run). The mask writer's runs are long enough for theirs not to count.
inline constexpr double TupleRunCost = 256;

// The cost a tuple fill from `first` pays for the ranks below a rank: their bytes, and the runs
// they begin. About an unrank and a rank a call. `writer` must outlive it.
class TupleCost {
 public:
  TupleCost(const TupleWriter& writer, int k, Rank first)
      : writer_(writer),
        k_(k),
        first_(first),
        first_run_(writer.RunIndex(first)),
        run_cost_(TupleRunCost * writer.RunShare()) {}

  double operator()(Rank rank) const {
    return static_cast<double>(k_) * static_cast<double>(rank - first_) +
           run_cost_ * static_cast<double>(writer_.RunIndex(rank) - first_run_);
  }

 private:
  const TupleWriter& writer_;
  int k_;
  Rank first_, first_run_;
  double run_cost_;
};

}  // namespace combobench::combinations::detail
