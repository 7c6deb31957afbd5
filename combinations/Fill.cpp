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
  if (out.size_bytes() >= detail::StreamingFrom())
    return detail::WriteStreaming(writer, path, out, 1);
  writer.Write(out);
}

void FillTuples(const Space& space, Range range, std::span<Number> out) {
  detail::CheckTupleSpan(space, range, out.size());
  if (range.count == 0) return;
  const VectorPath path = detail::FastestPath();
  detail::TupleWriter writer(space, path);
  writer.Seek(range.first);
  if (out.size_bytes() >= detail::StreamingFrom())
    return detail::WriteStreaming(writer, path, out, static_cast<std::size_t>(space.K()));
  writer.Write(out);
}

}  // namespace combobench::combinations
