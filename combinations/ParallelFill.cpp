#include "combobench/combinations/ParallelFill.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Checks.h"
#include "KeptSplit.h"
#include "combobench/combinations/detail/Split.h"
#include "combobench/combinations/detail/Streaming.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/Processors.h"
#include "combobench/common/ThreadTeam.h"

namespace combobench::combinations {
namespace {

// How `out` of `parts` parts is written: around the cache where a part is larger than a core's
// cache and a way around it was measured to pay (by a one-thread fill: the parts, written at
// once, would not time one thread's stores). Each thread writes through its own core's cache:
// four threads refilling 75 MB took half the time cached that they took streamed.
template <class Element>
detail::Way WayOfParts(std::span<Element> out, int parts) {
  return detail::Decide(out.size_bytes() / static_cast<std::size_t>(parts))
      .value_or(detail::Way::Cached);
}

// Writes the parts of a fill whose first ranks are kept (bounds, parts + 1 of them) with the
// kept job, which reads only what the filler keeps: the call is rewritten only where it changed,
// so that a refill's threads find all of it in their own caches, and the caller's stack, written
// afresh at every call, is read by none of them.
template <class Writer, class Element>
void RunKept(ThreadTeam& team, detail::KeptCall<Writer, Element>& kept, int parts, VectorPath path,
             const Writer& writer, Range range, std::span<Element> out, std::size_t width,
             const std::vector<Rank>& bounds) {
  const detail::PartCall<Writer, Element> call = {
      WayOfParts(out, parts), parts, path, &writer, range, out, width, bounds.data()};
  if (!(kept.call == call)) kept.call = call;
  team.Run(parts, kept.job);
}

// Writes a fill of one part on the caller's thread: nothing is kept or handed off, so that fills
// of ranges that change at every call (a list written in short pieces) build nothing.
template <class Writer, class Element>
void RunAlone(VectorPath path, const Writer& writer, Range range, std::span<Element> out,
              std::size_t width) {
  const detail::PartCall<Writer, Element> call = {
      WayOfParts(out, 1), 1, path, &writer, range, out, width, nullptr};
  detail::WritePart(call, 0, range.first, range.first + range.count);
}

// Writes `range` into `out` with copies of `writer` in parts that begin at bound(part) for part
// from 0 to `parts`, each part finding its own two bounds, so that any search for them runs in
// parallel too; each part's first rank goes to keep[part].
template <class Writer, class Element, class Bound>
void RunSearching(ThreadTeam& team, int parts, VectorPath path, const Writer& writer, Range range,
                  std::span<Element> out, std::size_t width, const Bound& bound, Rank* keep) {
  const detail::PartCall<Writer, Element> call = {
      WayOfParts(out, parts), parts, path, &writer, range, out, width, nullptr};
  team.Run(parts, [&](int part) {
    const Rank found = bound(part);
    keep[part] = found;
    detail::WritePart(call, part, found, bound(part + 1));
  });
}

// Holds a filler for one fill; a call while another runs on it is refused, not left to hang.
class OneFill {
 public:
  explicit OneFill(std::atomic<bool>& filling) : filling_(filling) {
    if (filling_.exchange(true, std::memory_order_acquire))
      throw std::logic_error(
          "a ParallelFiller fills one range at a time, and another call is "
          "filling on this one");
  }
  ~OneFill() { filling_.store(false, std::memory_order_release); }
  OneFill(const OneFill&) = delete;
  OneFill& operator=(const OneFill&) = delete;

 private:
  std::atomic<bool>& filling_;
};

// Said in the filler's words: its caller knows no team.
int FillerThreads(int threads) {
  if (threads < 1 || threads > ThreadTeam::MaxThreads)
    throw std::invalid_argument("a ParallelFiller needs from 1 to " +
                                std::to_string(ThreadTeam::MaxThreads) + " threads, not " +
                                std::to_string(threads));
  return threads;
}

}  // namespace

int detail::Parts(int threads, std::size_t bytes, std::size_t part_bytes, std::size_t split_from) {
  if (bytes < split_from) return 1;
  const std::size_t most = static_cast<std::size_t>(std::max(threads, 1));
  return static_cast<int>(
      std::clamp<std::size_t>(bytes / std::max<std::size_t>(part_bytes, 1), 1, most));
}

ParallelFiller::ParallelFiller()
    : ParallelFiller(std::min(UsableProcessors(), ThreadTeam::MaxThreads)) {}

ParallelFiller::ParallelFiller(int threads)
    // A spinning thread where there are more threads than processors only keeps another from
    // the processor it waits for.
    : team_(std::make_unique<ThreadTeam>(FillerThreads(threads),
                                         threads <= UsableProcessors()
                                             ? std::chrono::nanoseconds(ThreadTeam::DefaultSpin)
                                             : std::chrono::nanoseconds::zero())),
      kept_(std::make_unique<detail::KeptSplits>()) {}

ParallelFiller::~ParallelFiller() = default;
ParallelFiller::ParallelFiller(ParallelFiller&&) noexcept = default;
ParallelFiller& ParallelFiller::operator=(ParallelFiller&&) noexcept = default;

int ParallelFiller::Threads() const { return team_->Threads(); }

void ParallelFiller::FillMasks(const Space& space, Range range, std::span<Mask> out) {
  FillMasks(detail::FastestPath(), space, range, out);
}

void ParallelFiller::FillTuples(const Space& space, Range range, std::span<Number> out) {
  FillTuples(detail::FastestPath(), space, range, out);
}

void ParallelFiller::FillMasks(VectorPath path, const Space& space, Range range,
                               std::span<Mask> out) {
  detail::CheckMaskSpan(space, range, out);
  RequireSupported(path);
  const OneFill one(kept_->filling);
  if (range.count == 0) return;
  detail::KeptSplit<detail::MaskWriter>& kept = kept_->masks;
  const detail::MaskWriter& writer = kept.WriterFor(space, path);
  const int parts = detail::Parts(Threads(), out.size_bytes(), part_bytes_, split_from_);
  if (parts == 1) return RunAlone(path, writer, range, out, 1);
  if (kept.BoundsFor(range, parts).empty()) {
    // Parts of equal counts take equal times. Divided first, so that nothing overflows.
    const auto whole = static_cast<Rank>(parts);
    std::vector<Rank> bounds(static_cast<std::size_t>(parts) + 1);
    for (std::size_t part = 0; part < bounds.size(); ++part) {
      const auto at = static_cast<Rank>(part);
      bounds[part] = range.first + range.count / whole * at + range.count % whole * at / whole;
    }
    kept.Keep(range, std::move(bounds));
  }
  RunKept(*team_, kept_->mask_call, parts, path, writer, range, out, 1,
          kept.BoundsFor(range, parts));
}

void ParallelFiller::FillTuples(VectorPath path, const Space& space, Range range,
                                std::span<Number> out) {
  detail::CheckTupleSpan(space, range, out.size());
  RequireSupported(path);
  const OneFill one(kept_->filling);
  if (range.count == 0) return;
  detail::KeptSplit<detail::TupleWriter>& kept = kept_->tuples;
  const detail::TupleWriter& writer = kept.WriterFor(space, path);
  const int parts = detail::Parts(Threads(), out.size_bytes(), part_bytes_, split_from_);
  const auto k = static_cast<std::size_t>(space.K());
  if (parts == 1) return RunAlone(path, writer, range, out, k);
  if (const std::vector<Rank>& bounds = kept.BoundsFor(range, parts); !bounds.empty())
    return RunKept(*team_, kept_->tuple_call, parts, path, writer, range, out, k, bounds);
  const Rank end = range.first + range.count;
  const detail::TupleCost cost(writer, space.K(), range.first);
  const double total = cost(end);
  // A part begins at the first rank whose cost reaches its share, found to within a 256th of a
  // part, closer than the estimate of a run's cost. A bisection to a 1024th took 1-2 us a part on
  // a Zen 5 (two searches of 13 calls, each an unrank and a rank), as long as the part's writing
  // at 10 of 20 on 8 CPUs; the secant's take 4-7 calls. Each part keeps its first rank for the
  // next fill of the range.
  const Rank close = std::max<Rank>(1, range.count / static_cast<Rank>(parts) / 256);
  std::vector<Rank> bounds(static_cast<std::size_t>(parts) + 1, end);
  RunSearching(
      *team_, parts, path, writer, range, out, k,
      [&](int part) {
        if (part == 0) return range.first;
        if (part == parts) return end;
        return detail::FirstReaching(range.first, 0.0, end, total, total * part / parts, close,
                                     cost);
      },
      bounds.data());
  kept.Keep(range, std::move(bounds));
}

}  // namespace combobench::combinations
