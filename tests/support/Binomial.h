#pragma once

#include <cstdint>
#include <vector>

namespace combobench::support {

// C(n, k) for n <= 64 from Pascal's triangle, apart from the library's count; 0 where k is
// outside 0..n.
inline std::uint64_t Binomial(int n, int k) {
  std::vector<std::vector<std::uint64_t>> row(65, std::vector<std::uint64_t>(65));
  for (int i = 0; i <= 64; ++i) {
    row[i][0] = 1;
    for (int j = 1; j <= i; ++j) row[i][j] = row[i - 1][j - 1] + (j < i ? row[i - 1][j] : 0);
  }
  return k < 0 || k > n ? 0 : row[n][k];
}

}  // namespace combobench::support
