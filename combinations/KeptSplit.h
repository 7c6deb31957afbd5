#pragma once

// What a parallel fill works out before its threads write, kept by the filler for its next fill.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "combobench/combinations/Space.h"
#include "combobench/combinations/detail/Split.h"
#include "combobench/combinations/detail/Streaming.h"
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

// What every part of a fill reads: how the parts are written, with what, where, and the first
// ranks of the parts where they are known (bounds, parts + 1 of them).
template <class Writer, class Element>
struct PartCall {
  Way how = Way::Cached;
  int parts = 0;
  VectorPath path = VectorPath::Portable;
  const Writer* writer = nullptr;
  Range range{};
  std::span<Element> out{};
  std::size_t width = 1;
  const Rank* bounds = nullptr;

  friend bool operator==(const PartCall& a, const PartCall& b) {
    return a.how == b.how && a.parts == b.parts && a.path == b.path && a.writer == b.writer &&
           a.range.first == b.range.first && a.range.count == b.range.count &&
           a.out.data() == b.out.data() && a.out.size() == b.out.size() && a.width == b.width &&
           a.bounds == b.bounds;
  }
};

// Writes part `part` of call.range into call.out (call.width elements an entry) with a copy of
// call.writer, from the first rank `found` to the next part's, `next`; each part begins at the
// line nearest its first rank.
template <class Writer, class Element>
void WritePart(const PartCall<Writer, Element>& call, int part, Rank found, Rank next) {
  const Rank end = call.range.first + call.range.count;
  const auto aligned = [&](int at, Rank bound) {
    return at == 0 || at == call.parts
               ? bound
               : LineAligned(bound, call.range.first, end,
                             reinterpret_cast<std::uintptr_t>(call.out.data()),
                             call.width * sizeof(Element));
  };
  const Rank from = aligned(part, found), to = aligned(part + 1, next);
  if (from == to) return;
  Writer own(*call.writer, from);
  const auto part_out =
      call.out.subspan(static_cast<std::size_t>(from - call.range.first) * call.width,
                       static_cast<std::size_t>(to - from) * call.width);
  WriteThrough(call.how, own, call.path, part_out, call.width);
}

// The call of the last fill whose bounds were kept, and the job that writes a part of it: both
// outlive the fill, so that the threads of the next one read them from their own caches where
// nothing changed.
template <class Writer, class Element>
struct KeptCall {
  PartCall<Writer, Element> call;
  const std::function<void(int)> job = [this](int part) {
    WritePart(call, part, call.bounds[part], call.bounds[part + 1]);
  };

  KeptCall() = default;
  KeptCall(const KeptCall&) = delete;  // the job refers to this one's call
  KeptCall& operator=(const KeptCall&) = delete;
};

// The kept splits of a filler, one for masks and one for tuples, so that fills of both may
// alternate, and their calls.
struct KeptSplits {
  // Whether a fill is running: a second caller's would share these and the team, and hang.
  std::atomic<bool> filling = false;
  KeptSplit<MaskWriter> masks;
  KeptSplit<TupleWriter> tuples;
  KeptCall<MaskWriter, Mask> mask_call;
  KeptCall<TupleWriter, Number> tuple_call;
};

}  // namespace combobench::combinations::detail
