#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "combobench/combinations/Space.h"
#include "combobench/common/VectorPath.h"

namespace combobench {
class ThreadTeam;
}

namespace combobench::combinations {

namespace detail {
struct OnPath;
struct Splitting;
struct KeptSplits;

// The fewest bytes of a fill that is split: smaller fills stay on the caller's thread. With the
// lock-free hand-off and the secant's part bounds, fills from (33, 6) in parts of 128 KB on a
// Zen 5 (load 3-5, the median of 1,000 fills) took against the one-thread fill, at 384 KB: 0.71x
// tuples, 0.67x masks on 2 CPUs, 1.02x both on 4; at 512 KB: 0.65-0.66x on 2, 0.85-0.87x on 4,
// 0.87-0.94x on 8. Before them (a mutex each hand-off, a bisection for each bound) tuple fills
// broke even only near 768 KB.
inline constexpr std::size_t SplitFrom = 512 * 1024;
// The fewest bytes of a part of a split fill. On 15 CPUs (a hand-off of about 3 us), fills of 0.9
// to 1.8 MB took 0.45-0.55x the one-thread fill (masks) and 0.49-0.76x (tuples) in parts of
// 128 KB, 0.58-0.67x and 0.59-0.93x in parts of 384 KB; on 2 CPUs a split fill has two parts
// either way.
inline constexpr std::size_t PartBytes = 128 * 1024;

// The parts a filler of `threads` threads writes a fill of `bytes` bytes in: one below
// `split_from`, else one for each `part_bytes`, at least one, at most `threads`.
int Parts(int threads, std::size_t bytes, std::size_t part_bytes = PartBytes,
          std::size_t split_from = SplitFrom);
}  // namespace detail

// Fills ranges as FillMasks and FillTuples do, on several threads kept between calls. A call
// costs what the one-thread fill costs, shared among the threads, plus a hand-off to them (a few
// microseconds, more where they had gone to sleep) and, for tuples, a search for each part's
// bounds (most often a few unranks, at most O(n log count)). A filler keeps its last masks' and
// last tuples' writer and part bounds: refilling the same range of the same space (a list
// rewritten in place) builds and searches nothing. Fills of less than detail::SplitFrom (512 KB)
// run on the caller's thread alone, where the hand-off would cost more than it saves.
class ParallelFiller {
 public:
  // As many threads as the processors the process may use (its affinity mask, not the machine),
  // at most 1024.
  ParallelFiller();
  // `threads` threads: the caller and threads - 1 kept ones; more threads than processors are
  // correct, only slower. Throws std::invalid_argument unless 1 <= threads <= 1024.
  explicit ParallelFiller(int threads);
  // Stops and joins the kept threads.
  ~ParallelFiller();
  // A filler moved from may only be assigned to or destroyed.
  ParallelFiller(ParallelFiller&&) noexcept;
  ParallelFiller& operator=(ParallelFiller&&) noexcept;

  int Threads() const;

  // What FillMasks writes, with the same checks and errors, the range split by rank into one part
  // per thread (fewer for a short range: one per detail::PartBytes) that take about equal time.
  // Returns once every part is written; rethrows on the caller what a thread threw. One call at a
  // time: one made while another runs on the same filler throws std::logic_error, writing
  // nothing. Streams where a part is larger than one core's cache, as FillMasks does for a span.
  void FillMasks(const Space& space, Range range, std::span<Mask> out);
  // What FillTuples writes, split as FillMasks splits.
  void FillTuples(const Space& space, Range range, std::span<Number> out);

 private:
  friend struct detail::OnPath;
  friend struct detail::Splitting;
  void FillMasks(VectorPath path, const Space& space, Range range, std::span<Mask> out);
  void FillTuples(VectorPath path, const Space& space, Range range, std::span<Number> out);

  std::unique_ptr<ThreadTeam> team_;
  std::unique_ptr<detail::KeptSplits> kept_;  // the writers and part bounds of the last fills
  std::size_t part_bytes_ = detail::PartBytes;
  std::size_t split_from_ = detail::SplitFrom;
};

namespace detail {

// A filler's fills on `path` rather than the fastest, for the suite, which times every path.
// Not part of the library's surface. Throws std::invalid_argument, writing nothing, where the
// processor cannot run `path`; else as the filler's own.
struct OnPath {
  static void FillMasks(ParallelFiller& filler, VectorPath path, const Space& space, Range range,
                        std::span<Mask> out) {
    filler.FillMasks(path, space, range, out);
  }
  static void FillTuples(ParallelFiller& filler, VectorPath path, const Space& space, Range range,
                         std::span<Number> out) {
    filler.FillTuples(path, space, range, out);
  }
};

// A filler's smallest part in place of PartBytes, splitting fills from two such parts, for the
// tests, which split short ranges into many parts. Not part of the library's surface.
struct Splitting {
  static void SetPartBytes(ParallelFiller& filler, std::size_t bytes) {
    filler.part_bytes_ = bytes;
    filler.split_from_ = 2 * bytes;
  }
};

}  // namespace detail

}  // namespace combobench::combinations
