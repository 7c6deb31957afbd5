#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "combobench/combinations/Space.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations {

// The bytes of a visit's blocks: few enough to stay in the L1 or L2 cache while the visitor
// reads them. Half a 32 KB L1 measured fastest: 4 KB blocks pay their calls, 32 KB ones their
// lines that leave the L1 before they are read.
inline constexpr std::size_t VisitBlockBytes = 16 * 1024;

namespace detail {

// The entries of a visit's blocks, `width` elements each.
template <class Element>
constexpr std::size_t VisitBlockEntries(std::size_t width) {
  return std::max<std::size_t>(1, VisitBlockBytes / (sizeof(Element) * width));
}

// Writes `range` block by block into `blocks` with `writer` (`width` elements an entry, as many
// whole entries as `blocks` holds, at least one), and passes each block to `visitor` until it
// returns false or the range is done. Returns the entries passed.
template <class Element, class Writer, class Visitor>
Rank Visit(Writer& writer, Range range, std::size_t width, Visitor& visitor,
           std::span<Element> blocks) {
  using Result = std::invoke_result_t<Visitor&, std::span<const Element>>;
  static_assert(std::is_void_v<Result> || std::is_convertible_v<Result, bool>,
                "a visitor returns void, or bool where false stops the visit");
  if (range.count == 0) return 0;
  const std::size_t block = blocks.size() / width;
  if (block == 0) throw std::invalid_argument("a visit's blocks must hold an entry at least");
  writer.Seek(range.first);
  Rank passed = 0;
  while (passed < range.count) {
    const auto entries = static_cast<std::size_t>(std::min<Rank>(block, range.count - passed));
    const std::span<Element> out = blocks.first(entries * width);
    writer.Write(out);
    passed += entries;
    if constexpr (std::is_void_v<Result>) {
      std::invoke(visitor, std::span<const Element>(out));
    } else if (!std::invoke(visitor, std::span<const Element>(out))) {
      break;
    }
  }
  return passed;
}

// The same into a buffer of VisitBlockEntries allocated here, its blocks on a cache line.
template <class Element, class Writer, class Visitor>
Rank Visit(Writer& writer, Range range, std::size_t width, Visitor& visitor) {
  if (range.count == 0) return 0;
  const std::size_t size = VisitBlockEntries<Element>(width) * width;
  // A cache line's worth more, so that the blocks start on one.
  constexpr std::size_t Line = 64 / sizeof(Element);
  const auto buffer = std::make_unique_for_overwrite<Element[]>(size + Line);
  const auto misaligned = reinterpret_cast<std::uintptr_t>(buffer.get()) % 64 / sizeof(Element);
  return Visit<Element>(writer, range, width, visitor,
                        std::span(buffer.get() + (Line - misaligned) % Line, size));
}

// VisitMasks and VisitTuples on `path` rather than the widest, for the suite, which times every
// path, and where given into the caller's `blocks` (VisitBlockEntries of them), which it guards.
// Not part of the library's surface. Throw as those do, and std::invalid_argument, calling
// nothing, where the processor cannot run `path`.
template <class Visitor>
Rank VisitMasks(VectorPath path, const Space& space, Range range, Visitor&& visitor,
                std::span<Mask> blocks = {}) {
  space.CheckRange(range);
  MaskWriter writer(space, path);
  if (blocks.empty()) return Visit<Mask>(writer, range, 1, visitor);
  return Visit<Mask>(writer, range, 1, visitor, blocks);
}

template <class Visitor>
Rank VisitTuples(VectorPath path, const Space& space, Range range, Visitor&& visitor,
                 std::span<Number> blocks = {}) {
  space.CheckRange(range);
  TupleWriter writer(space, path);
  const auto width = static_cast<std::size_t>(space.K());
  if (blocks.empty()) return Visit<Number>(writer, range, width, visitor);
  return Visit<Number>(writer, range, width, visitor, blocks);
}

}  // namespace detail

// Passes the masks of ranks [range.first, range.first + range.count) of `space` in ascending
// order to `visitor` in consecutive blocks of up to VisitBlockBytes / 8 masks, as a
// std::span<const Mask> over a buffer that holds them during that call only. `visitor` returns
// void, or bool where false stops the visit after that block. Returns the number of masks
// passed. Throws std::out_of_range, calling nothing, unless the range lies in the space;
// what `visitor` throws passes through. O(count + n) besides the visitor, at about the speed
// of writing the block; one allocation of the block.
template <class Visitor>
Rank VisitMasks(const Space& space, Range range, Visitor&& visitor) {
  return detail::VisitMasks(detail::FastestPath(), space, range, std::forward<Visitor>(visitor));
}

// Passes the tuples of the range in lexicographic order as VisitMasks passes masks: blocks of
// up to VisitBlockBytes / k tuples as a std::span<const Number> of k bytes each, back to back.
// O(count * k + n) besides the visitor, plus the table FillTuples builds.
template <class Visitor>
Rank VisitTuples(const Space& space, Range range, Visitor&& visitor) {
  return detail::VisitTuples(detail::FastestPath(), space, range, std::forward<Visitor>(visitor));
}

}  // namespace combobench::combinations
