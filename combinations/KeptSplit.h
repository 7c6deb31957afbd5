#pragma once

// What a parallel fill works out before its threads write, kept by the filler for its next fill.

#include <optional>
#include <utility>
#include <vector>

#include "combobench/combinations/Space.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/VectorPath.h"

namespace combobench::combinations::detail {

// The writer a fill's parts copy, and where its parts begin. Refilling the same range (a list
// rewritten in place, or the suite's passes) then builds neither again: on 15 CPUs at six of 33,
// the tuple writer took 0.4 us to build on the caller and each part 0.8-0.9 us to find its
// bounds, and a writer built afresh on the caller's stack was read from the caller's cache by
// every thread.
template <class Writer>
class KeptSplit {
 public:
  // The writer for `space` on `path`: the kept one where it is for them, else one built here.
  const Writer& WriterFor(const Space& space, VectorPath path) {
    if (!writer_ || n_ != space.N() || k_ != space.K() || path_ != path) {
      Forget();
      writer_.emplace(space, path);
      n_ = space.N();
      k_ = space.K();
      path_ = path;
    }
    return *writer_;
  }

  // The first ranks of `parts` parts of `range` and the range's end, kept for the writer last
  // asked for; empty where they are not known.
  const std::vector<Rank>& BoundsFor(Range range, int parts) const {
    static const std::vector<Rank> none;
    return range.first == first_ && range.count == count_ &&
                   bounds_.size() == static_cast<std::size_t>(parts) + 1
               ? bounds_
               : none;
  }
  // Keeps `bounds`, those of a fill of `range` that was written whole.
  void Keep(Range range, std::vector<Rank> bounds) {
    first_ = range.first;
    count_ = range.count;
    bounds_ = std::move(bounds);
  }

 private:
  void Forget() {
    writer_.reset();
    bounds_.clear();
  }

  int n_ = 0, k_ = 0;
  VectorPath path_ = VectorPath::Portable;
  std::optional<Writer> writer_;
  Rank first_ = 0, count_ = 0;
  std::vector<Rank> bounds_;
};

// The kept splits of a filler, one for masks and one for tuples, so that fills of both may
// alternate.
struct KeptSplits {
  KeptSplit<MaskWriter> masks;
  KeptSplit<TupleWriter> tuples;
};

}  // namespace combobench::combinations::detail
