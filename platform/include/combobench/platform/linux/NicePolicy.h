#pragma once

#include <cstdint>

namespace combobench::linux_nice {

inline constexpr int TimeCriticalNice = -20;

// The nice value closest to `wanted` that an unprivileged thread now at `current` may set, given
// its RLIMIT_NICE soft limit (the floor is 20 - limit). Raising the nice value is always allowed.
constexpr int GrantableNice(int wanted, int current, std::uint64_t nice_limit) {
  if (wanted >= current) return wanted;
  const int floor = nice_limit >= 40 ? -20 : 20 - static_cast<int>(nice_limit);
  const int best = wanted > floor ? wanted : floor;
  return best < current ? best : current;
}

}  // namespace combobench::linux_nice
