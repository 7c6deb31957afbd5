#pragma once

#include <array>
#include <cstddef>

#include "combobench/enumeration/Combination.h"

namespace combobench {

// Bytes of guard on each side of a list: a page, so that a store that misses the list by more
// than the widest block any writer stores at once (three 64-byte stores) lands in them too, and
// whole cache lines, so that a list behind them keeps the alignment of what holds it.
inline constexpr std::size_t ListGuardBytes = 4096;
static_assert(ListGuardBytes % 64 == 0);

// A list between two guards that no writer of the list touches: a checker poisons them and sees
// a store past either end of the list in any build, not only under a sanitizer. Cache-line
// aligned, as is the list inside it.
template <class List>
struct alignas(64) GuardedList {
  std::array<std::byte, ListGuardBytes> before;
  List list;
  std::array<std::byte, ListGuardBytes> after;
};

static_assert(offsetof(GuardedList<TDataList>, list) % 64 == 0);
static_assert(offsetof(GuardedList<TCombinationList>, list) % 64 == 0);
static_assert(offsetof(GuardedList<TCombinationList>, after) ==
              ListGuardBytes + sizeof(TCombinationList));

}  // namespace combobench
