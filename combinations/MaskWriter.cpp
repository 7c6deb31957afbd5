#include <algorithm>
#include <bit>

#include "MaskTable.h"
#include "Ranking.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations::detail {
namespace {

// Where a writer stands: the run's high bits and the next entry's place in the run.
struct Position {
  int n, k;
  Mask prefix;
  Rank offset;
};

// The high bits of the run after `prefix`: the next larger mask of as many bits, none of them
// below bit `low` (Gosper's rule on the bits above `low`). Only asked where there is one.
COMBOBENCH_FORCE_INLINE Mask NextPrefix(Mask prefix, int low) {
  const Mask bits = prefix >> low;
  const Mask filled = bits | (bits - 1);
  const Mask next = (filled + 1) | (((~filled & (filled + 1)) - 1) >> (std::countr_zero(bits) + 1));
  return next << low;
}

// Writes `count` masks at `out` from `at` on, run by run; `write(out, prefix, count, limit,
// table)` writes one run, from the narrow table where it serves.
template <int Low, class Writer>
COMBOBENCH_FORCE_INLINE void WriteRuns(Position& at, Mask* out, std::size_t count, Writer write) {
  const Mask* const limit = out + count;
  while (count > 0) {
    // Without high bits (k <= 3) there is one run, the whole space.
    const int below = at.k > Low ? std::countr_zero(at.prefix) : at.n;
    const Rank run = Binomial(below, Low);
    if (at.offset == run) {  // moved on only when more is asked, so never past the last run
      at.prefix = NextPrefix(at.prefix, Low);
      at.offset = 0;
      continue;
    }
    const auto part = static_cast<std::size_t>(std::min<Rank>(run - at.offset, count));
    if (Low == 3 && below <= NarrowBits) {
      write(out, at.prefix, part, limit, NarrowTable.data() + at.offset);
    } else {
      write(out, at.prefix, part, limit, Table<Low>.data() + at.offset);
    }
    out += part;
    count -= part;
    at.offset += part;
  }
}

template <int Low>
void WritePortablePath(Position& at, Mask* out, std::size_t count) {
  WriteRuns<Low>(at, out, count, [](auto... run) { WritePortable(run...); });
}

#if COMBOBENCH_HAS_X86_VECTORS
template <int Low>
COMBOBENCH_TARGET_AVX2 void WriteAvx2Path(Position& at, Mask* out, std::size_t count) {
  WriteRuns<Low>(at, out, count, [](auto... run) COMBOBENCH_TARGET_AVX2 { WriteAvx2(run...); });
}

template <int Low>
COMBOBENCH_TARGET_AVX512 void WriteAvx512Path(Position& at, Mask* out, std::size_t count) {
  WriteRuns<Low>(at, out, count, [](auto... run) COMBOBENCH_TARGET_AVX512 { WriteAvx512(run...); });
}
#endif

using PathWriter = void (*)(Position&, Mask*, std::size_t);

// The writer for `path` and `low` table bits; the path is one the processor runs.
template <int Low>
PathWriter Choose(VectorPath path) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512) return &WriteAvx512Path<Low>;
  if (path == VectorPath::Avx2) return &WriteAvx2Path<Low>;
#endif
  (void)path;
  return &WritePortablePath<Low>;
}

// The bits of `mask` above its `low` lowest.
Mask HighBits(Mask mask, int low) {
  for (int i = 0; i < low; ++i) mask &= mask - 1;
  return mask;
}

}  // namespace

VectorPath FastestPath() {
  static const VectorPath path = BestVectorPath();
  return path;
}

MaskWriter::MaskWriter(const Space& space, VectorPath path)
    : n_(space.N()), k_(space.K()), low_(std::min(space.K(), 3)), path_(path) {
  RequireSupported(path);
  Seek(0);
}

void MaskWriter::Seek(Rank rank) {
  const Mask mask = AscendingMask(n_, k_, rank);
  prefix_ = HighBits(mask, low_);
  offset_ = AscendingRank(mask ^ prefix_);
}

void MaskWriter::Write(std::span<Mask> out) {
  const PathWriter write = low_ == 1   ? Choose<1>(path_)
                           : low_ == 2 ? Choose<2>(path_)
                                       : Choose<3>(path_);
  Position at = {n_, k_, prefix_, offset_};
  write(at, out.data(), out.size());
  prefix_ = at.prefix;
  offset_ = at.offset;
}

Rank MaskWriter::RunIndex(Rank rank) const {
  if (rank == Binomial(n_, k_)) return Binomial(n_ - low_, k_ - low_);
  return AscendingRank(HighBits(AscendingMask(n_, k_, rank), low_) >> low_);
}

}  // namespace combobench::combinations::detail
