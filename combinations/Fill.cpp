/*
 * Fills a span with a range of masks or tuples on the calling thread, through a writer built for
 * this one call and moved to the range's first rank.
 */
#include "combobench/combinations/Fill.h"

#include "Checks.h"
#include "combobench/combinations/detail/Streaming.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations {

void FillMasks(const Space& space, Range range, std::span<Mask> out) {
  detail::FillMasks(detail::FastestPath(), space, range, out);
}

void FillTuples(const Space& space, Range range, std::span<Number> out) {
  detail::FillTuples(detail::FastestPath(), space, range, out);
}

namespace detail {

void FillMasks(VectorPath path, const Space& space, Range range, std::span<Mask> out) {
  // Both checks precede the empty return, so even an empty range has its arguments checked.
  CheckMaskSpan(space, range, out);
  RequireSupported(path);
  if (range.count == 0) return;
  MaskWriter writer(space, path);
  // A new writer stands at rank 0.
  writer.Seek(range.first);
  WriteChosen(writer, path, out, 1);
}

void FillTuples(VectorPath path, const Space& space, Range range, std::span<Number> out) {
  CheckTupleSpan(space, range, out.size());
  RequireSupported(path);
  if (range.count == 0) return;
  TupleWriter writer(space, path);
  writer.Seek(range.first);
  // Six numbers an entry at K = 6, against one for masks.
  WriteChosen(writer, path, out, static_cast<std::size_t>(space.K()));
}

}  // namespace detail

}  // namespace combobench::combinations
