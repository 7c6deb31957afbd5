#include <algorithm>

#include "Ranking.h"
#include "TupleTable.h"

namespace combobench::combinations::detail {

void TupleTails::BuildLevels(int low) {
  const auto width = static_cast<std::size_t>(k_);
  level_high_ = k_ - low;
  for (std::size_t byte = 0; byte < level_shuffle_.size(); ++byte) {
    const auto place = static_cast<int>(byte % width);
    level_shuffle_[byte] = place < level_high_ ? static_cast<Number>(place) : Number{0x80};
  }
  bounds_.fill(127);
  for (int place = 0; place < 16; ++place)
    tops_[static_cast<std::size_t>(place)] = static_cast<Number>(n_ - k_ + 1 + place);
  levels_.fill({0, 0});
  level_bounds_.fill(-1);
  // Level m holds the tails of m numbers above the lowest bound whose table fits LevelBudget;
  // the full table's, m = low, every tail above the longest prefix. A table of one tail merges
  // nothing: the levels end there.
  for (int m = low; m <= k_; ++m) {
    int bound = level_high_;
    if (m > low) {
      bound = n_ - m;
      while (bound > 0 && Binomial(n_ - bound + 1, m) * static_cast<Rank>(k_) <= LevelBudget)
        --bound;
      if (bound >= n_ - m) break;
    }
    const int q = k_ - m;
    const auto records = static_cast<std::size_t>(Binomial(n_ - bound, m));
    const std::size_t start = level_bytes_.size();
    level_bytes_.resize(start + records * width);
    WriteTails(level_bytes_.data() + start, records, k_, m, bound + 1, n_);
    levels_[static_cast<std::size_t>(q)] = {static_cast<std::uint32_t>(start),
                                            static_cast<std::uint32_t>(start + records * width)};
    level_bounds_[static_cast<std::size_t>(q)] = bound;
    if (q < 16) bounds_[static_cast<std::size_t>(q)] = static_cast<Number>(bound);
  }
  level_bytes_.resize(level_bytes_.size() + Overread, 0);
  level_runs_.assign(static_cast<std::size_t>((level_high_ + 1) * (n_ + 2)), {0, 0});
  for (int q = 0; q <= level_high_; ++q) {
    const int bound = level_bounds_[static_cast<std::size_t>(q)], m = k_ - q;
    if (bound < 0) continue;
    const LevelRun level = levels_[static_cast<std::size_t>(q)];
    for (int next = bound + 1; next <= n_ - m + 1; ++next) {
      const auto bytes = static_cast<std::uint32_t>(Binomial(n_ - next + 1, m) * width);
      level_runs_[static_cast<std::size_t>(q * (n_ + 2) + next)] = {level.to - bytes, level.to};
    }
  }
  // The runs under a prefix of q numbers ending in c: one where c passes the level's bound, else
  // those under each next number up to the bound and one of the whole level.
  std::array<std::array<double, Space::MaxN + 1>, Space::MaxN + 2> memo{};
  const auto runs = [&](const auto& self, int c, int q) -> double {
    double& known = memo[static_cast<std::size_t>(c)][static_cast<std::size_t>(q)];
    if (known > 0) return known;
    const int bound = level_bounds_[static_cast<std::size_t>(q)], m = k_ - q;
    if (bound >= 0 && c >= bound) return known = 1;
    double sum = bound >= 0 ? 1 : 0;
    const int top = bound >= 0 ? std::min(bound, n_ - m + 1) : n_ - m + 1;
    for (int next = c + 1; next <= top; ++next) sum += self(self, next, q + 1);
    return known = sum;
  };
  run_share_ = runs(runs, 0, 0) / static_cast<double>(Binomial(n_ - (k_ - high_), high_));
}

TupleTails::LevelRun TupleTails::LevelRunOf(const Number* tuple, int& q) const {
  q = 0;
  while (q < level_high_ && tuple[q] <= bounds_[static_cast<std::size_t>(q)]) ++q;
  const int bound = level_bounds_[static_cast<std::size_t>(q)], m = k_ - q;
  Number tail[Space::MaxN];
  for (int i = 0; i < m; ++i) tail[i] = static_cast<Number>(tuple[q + i] - bound);
  const LevelRun level = levels_[static_cast<std::size_t>(q)];
  const auto record = static_cast<std::uint32_t>(LexRank(n_ - bound, m, tail));
  return {level.from + record * static_cast<std::uint32_t>(k_), level.to};
}

}  // namespace combobench::combinations::detail
