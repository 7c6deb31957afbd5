#include "combobench/combinations/ParallelFill.h"

#include <algorithm>
#include <chrono>

#include "Checks.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/Processors.h"
#include "combobench/common/ThreadTeam.h"

namespace combobench::combinations {
namespace {

// The fewest entries worth a thread of their own.
constexpr Rank MinimumPart = 4096;

// What a run's set-up costs, in bytes written: an estimate from the window's tuple list, whose
// two halves took equal times at a split that gave the half with 1,560 more runs 72,520 fewer
// records (about 280 bytes a run); its mask list showed no measurable cost a run.
constexpr double MaskRunCost = 64;
constexpr double TupleRunCost = 256;

// Writes `range` into `out` (`width` elements an entry) with copies of `writer`, split where the
// parts cost the same: `entry` bytes an entry and `run_cost` a run begun.
template <class Writer, class Element>
void Split(ThreadTeam& team, const Writer& writer, Range range, std::span<Element> out,
           std::size_t width, double entry, double run_cost) {
  if (range.count == 0) return;
  const int parts = static_cast<int>(
      std::clamp<Rank>(range.count / MinimumPart, 1, static_cast<Rank>(team.Threads())));
  const Rank end = range.first + range.count;
  const Rank first_run = writer.RunIndex(range.first);
  const auto cost = [&](Rank rank) {
    return entry * static_cast<double>(rank - range.first) +
           run_cost * static_cast<double>(writer.RunIndex(rank) - first_run);
  };
  const double total = cost(end);
  // The first rank of part `part`: the first whose cost before it reaches the part's share. Each
  // part finds its own two bounds, so that the searches run in parallel too.
  const auto bound = [&](int part) {
    if (part == 0) return range.first;
    if (part == parts) return end;
    const double share = total * part / parts;
    Rank low = range.first, high = end;  // cost(low) < share <= cost(high)
    while (high - low > 1) {
      const Rank middle = low + (high - low) / 2;
      (cost(middle) < share ? low : high) = middle;
    }
    return high;
  };
  team.Run(parts, [&](int part) {
    const Rank from = bound(part), to = bound(part + 1);
    if (from == to) return;
    Writer own = writer;
    own.Seek(from);
    own.Write(out.subspan(static_cast<std::size_t>(from - range.first) * width,
                          static_cast<std::size_t>(to - from) * width));
  });
}

}  // namespace

ParallelFiller::ParallelFiller() : ParallelFiller(UsableProcessors()) {}

ParallelFiller::ParallelFiller(int threads)
    // A spinning thread where there are more threads than processors only keeps another from
    // the processor it waits for.
    : team_(std::make_unique<ThreadTeam>(
          threads, threads <= UsableProcessors() ? std::chrono::nanoseconds(ThreadTeam::DefaultSpin)
                                                 : std::chrono::nanoseconds::zero())) {}

ParallelFiller::~ParallelFiller() = default;
ParallelFiller::ParallelFiller(ParallelFiller&&) noexcept = default;
ParallelFiller& ParallelFiller::operator=(ParallelFiller&&) noexcept = default;

int ParallelFiller::Threads() const { return team_->Threads(); }

void ParallelFiller::FillMasks(const Space& space, Range range, std::span<Mask> out) {
  detail::CheckMaskSpan(space, range, out.size());
  const detail::MaskWriter writer(space, detail::FastestPath());
  Split(*team_, writer, range, out, 1, sizeof(Mask), MaskRunCost);
}

void ParallelFiller::FillTuples(const Space& space, Range range, std::span<Number> out) {
  detail::CheckTupleSpan(space, range, out.size());
  const detail::TupleWriter writer(space, detail::FastestPath());
  const auto k = static_cast<std::size_t>(space.K());
  Split(*team_, writer, range, out, k, static_cast<double>(k), TupleRunCost);
}

}  // namespace combobench::combinations
