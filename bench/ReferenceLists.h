#pragma once

#include <cstdint>
#include <span>

#include "enumeration/Combination.h"

namespace combobench::bench {

// What the enumerators must produce, computed once by means independent of them.
// Every combination as ascending bytes, lexicographic, stepped like an odometer.
const TCombinationList& ReferenceTuples();
// The masks of the reference tuples in ascending order.
const TDataList& ReferenceMasks();
// The word list: one zero word per combination.
const TDataList& ReferenceWords();

// 64-bit FNV-1a over a list's bytes.
std::uint64_t Checksum(std::span<const std::byte> bytes);

template <class List>
std::uint64_t ListChecksum(const List& list) {
  return Checksum(std::as_bytes(std::span(list)));
}

}  // namespace combobench::bench
