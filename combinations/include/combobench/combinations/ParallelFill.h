#pragma once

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
}

// Fills ranges as FillMasks and FillTuples do, on several threads kept between calls. A call
// costs what the one-thread fill costs, shared among the threads, plus a hand-off to them (a few
// microseconds, more where they had gone to sleep) and, for tuples, a search of O(n log count)
// for each part's bounds.
class ParallelFiller {
 public:
  // As many threads as the processors the process may use (its affinity mask, not the machine).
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
  // per thread (fewer for a short range) that take about equal time. Returns once every part is
  // written; rethrows on the caller what a thread threw. One call at a time. Streams where the
  // whole span is larger than one core's cache, as FillMasks does.
  void FillMasks(const Space& space, Range range, std::span<Mask> out);
  // What FillTuples writes, split as FillMasks splits.
  void FillTuples(const Space& space, Range range, std::span<Number> out);

 private:
  friend struct detail::OnPath;
  void FillMasks(VectorPath path, const Space& space, Range range, std::span<Mask> out);
  void FillTuples(VectorPath path, const Space& space, Range range, std::span<Number> out);

  std::unique_ptr<ThreadTeam> team_;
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

}  // namespace detail

}  // namespace combobench::combinations
