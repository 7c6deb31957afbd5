#include "combobench/combinations/Fill.h"

#include "Checks.h"
#include "combobench/combinations/detail/Streaming.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations {

void FillMasks(const Space& space, Range range, std::span<Mask> out) {
  detail::CheckMaskSpan(space, range, out.size());
  if (range.count == 0) return;
  const VectorPath path = detail::FastestPath();
  detail::MaskWriter writer(space, path);
  writer.Seek(range.first);
  detail::WriteChosen(writer, path, out, 1);
}

void FillTuples(const Space& space, Range range, std::span<Number> out) {
  detail::CheckTupleSpan(space, range, out.size());
  if (range.count == 0) return;
  const VectorPath path = detail::FastestPath();
  detail::TupleWriter writer(space, path);
  writer.Seek(range.first);
  detail::WriteChosen(writer, path, out, static_cast<std::size_t>(space.K()));
}

}  // namespace combobench::combinations
