#include "combobench/combinations/Fill.h"

#include "Checks.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations {

void FillMasks(const Space& space, Range range, std::span<Mask> out) {
  detail::CheckMaskSpan(space, range, out.size());
  if (range.count == 0) return;
  detail::MaskWriter writer(space, detail::FastestPath());
  writer.Seek(range.first);
  writer.Write(out);
}

void FillTuples(const Space& space, Range range, std::span<Number> out) {
  detail::CheckTupleSpan(space, range, out.size());
  if (range.count == 0) return;
  detail::TupleWriter writer(space, detail::FastestPath());
  writer.Seek(range.first);
  writer.Write(out);
}

}  // namespace combobench::combinations
