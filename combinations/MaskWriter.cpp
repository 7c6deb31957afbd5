#include <algorithm>
#include <bit>
#include <stdexcept>
#include <vector>

#include "MaskTable.h"
#include "Ranking.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations::detail {

const std::array<LevelTable, Space::MaxN + 1>& LevelTables() {
  static const struct Built {
    std::vector<std::uint16_t> quarter;
    std::vector<std::uint32_t> narrow;
    std::vector<std::uint64_t> wide;
    std::array<LevelTable, Space::MaxN + 1> tables{};
    Built() {
      std::array<std::array<std::size_t, 3>, Space::MaxN + 1> starts{};
      std::array<int, Space::MaxN + 1> bounds{};
      for (int low = 1; low <= Space::MaxN; ++low) {
        // One and two bits reach bit 64, three NarrowBits, more as far as LevelBudget allows.
        int bound = low < 3 ? Space::MaxN : low == 3 ? NarrowBits : low;
        while (low > 3 && bound < Space::MaxN && Binomial(bound + 1, low) <= LevelBudget) ++bound;
        bounds[low] = bound;
        starts[low] = {quarter.size(), narrow.size(), wide.size()};
        // Ascending by Gosper's rule from the lowest `low` bits; the next is asked only where
        // there is one.
        const auto count = static_cast<std::size_t>(Binomial(bound, low));
        Mask mask = ~Mask{0} >> (Space::MaxN - low);
        for (std::size_t i = 0; i < count; ++i) {
          if (mask >> QuarterBits == 0) quarter.push_back(static_cast<std::uint16_t>(mask));
          if (mask >> NarrowBits == 0) narrow.push_back(static_cast<std::uint32_t>(mask));
          if (bound > NarrowBits) wide.push_back(mask);
          if (i + 1 == count) break;
          const Mask filled = mask | (mask - 1);
          mask = (filled + 1) | (((~filled & (filled + 1)) - 1) >> (std::countr_zero(mask) + 1));
        }
        quarter.insert(quarter.end(), 8, 0);
        narrow.insert(narrow.end(), 8, 0);
        if (bound > NarrowBits) wide.insert(wide.end(), 8, 0);
      }
      for (int low = 1; low <= Space::MaxN; ++low) {
        const auto& [at_quarter, at_narrow, at_wide] = starts[low];
        tables[low] = {bounds[low], &quarter[at_quarter], &narrow[at_narrow],
                       bounds[low] > NarrowBits ? &wide[at_wide] : nullptr};
      }
    }
  } built;
  return built.tables;
}

namespace {

// The next mask of as many bits in ascending order (Gosper's rule). Only asked where there is
// one, so that neither the sum nor the shift overflows.
COMBOBENCH_FORCE_INLINE Mask NextMask(Mask mask) {
  const Mask filled = mask | (mask - 1);
  return (filled + 1) | (((~filled & (filled + 1)) - 1) >> (std::countr_zero(mask) + 1));
}

// Where a writer stands, and what it writes from.
struct Position {
  int n, k;
  const std::array<LevelTable, Space::MaxN + 1>* tables;
  int fourth;  // the bound of the table of four bits
  MaskRun run;
};

// The run of `mask`, whose bits in `prefix` are known to be a run's high bits and whose other
// `low` bits lie below bit `below`. The masks of `low` bits below `below` are one run where the
// table of `low` bits holds them all; else the table's masks are one run, and each of the
// higher places of the highest low bit begins the masks of one bit fewer below it.
COMBOBENCH_FORCE_INLINE MaskRun RunOf(const Position& at, Mask mask, Mask prefix, int low,
                                      int below) {
  Mask rest = mask ^ prefix;
  for (;;) {
    const int bound = (*at.tables)[static_cast<std::size_t>(low)].bound;
    if (below <= bound) return {prefix, low, below, 0};
    const int top = std::bit_width(rest) - 1;
    if (top < bound) return {prefix, low, bound, 0};
    prefix |= Mask{1} << top;
    rest ^= Mask{1} << top;
    below = top;
    --low;
  }
}

// The run after `run`, which has one: the run of the mask after its last one. The high bits
// above the highest bit that changes stay the run's high bits.
COMBOBENCH_FORCE_INLINE MaskRun NextRun(const Position& at, const MaskRun& run) {
  // Most runs are of three bits below the lowest prefix bit; where the bit above that one is
  // free, and no table of four bits reaches it, the next run's prefix has that bit moved up.
  if (run.low == 3 && run.end + 1 <= NarrowBits && run.end + 1 >= at.fourth &&
      (run.prefix >> (run.end + 1) & 1) == 0)
    return {run.prefix + (Mask{1} << run.end), 3, run.end + 1, 0};
  const Mask last = run.prefix | (~Mask{0} >> (Space::MaxN - run.low) << (run.end - run.low));
  const Mask next = NextMask(last);
  const int changed = std::bit_width(next ^ last) - 1;
  const Mask kept = run.prefix & (changed == 63 ? 0 : ~Mask{0} << (changed + 1));
  return RunOf(at, next, kept, at.k - std::popcount(kept),
               kept == 0 ? at.n : std::countr_zero(kept));
}

// Writes `count` masks at `out` from `at` on, run by run; `write(out, prefix, count, limit,
// table)` writes one run, from the narrowest entries that hold it.
template <class Writer>
COMBOBENCH_FORCE_INLINE void WriteRuns(Position& at, Mask* out, std::size_t count, Writer write) {
  const Mask* const limit = out + count;
  // A copy: the stores to the list might alias the run in memory, which was then read back after
  // every run (10 of 20 and 12 of 24 1-3 % faster, in L2 8 of 18 5 %).
  MaskRun run = at.run;
  while (count > 0) {
    const Rank size = Binomial(run.end, run.low);
    if (run.offset == size) {  // moved on only when more is asked, so never past the last run
      run = NextRun(at, run);
      continue;
    }
    const auto part = static_cast<std::size_t>(std::min<Rank>(size - run.offset, count));
    const LevelTable& table = (*at.tables)[static_cast<std::size_t>(run.low)];
    if (run.end <= QuarterBits) {
      write(out, run.prefix, part, limit, table.quarter + run.offset);
    } else if (run.end <= NarrowBits) {
      write(out, run.prefix, part, limit, table.narrow + run.offset);
    } else {
      write(out, run.prefix, part, limit, table.wide + run.offset);
    }
    out += part;
    count -= part;
    run.offset += part;
  }
  at.run = run;
}

void WritePortablePath(Position& at, Mask* out, std::size_t count) {
  WriteRuns(at, out, count, [](auto... run) { WritePortable(run...); });
}

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 void WriteAvx2Path(Position& at, Mask* out, std::size_t count) {
  WriteRuns(at, out, count, [](auto... run) COMBOBENCH_TARGET_AVX2 { WriteAvx2(run...); });
}

template <bool Resident>
COMBOBENCH_TARGET_AVX512 void WriteAvx512Path(Position& at, Mask* out, std::size_t count) {
  WriteRuns(at, out, count,
            [](auto... run) COMBOBENCH_TARGET_AVX512 { WriteAvx512<Resident>(run...); });
}

COMBOBENCH_TARGET_AVX512 void WriteAvx512StreamingPath(Position& at, Mask* out, std::size_t count) {
  WriteRuns(at, out, count,
            [](auto... run) COMBOBENCH_TARGET_AVX512 { WriteAvx512Streaming(run...); });
  _mm_sfence();  // the non-temporal stores are seen before anything stored after them
}

// Calls of up to this many bytes write with Load32, for a list that stays in the L2 cache; longer
// ones, whose list goes on to the L3 cache, a load a block, 1-2 % faster there. The L2 of a Zen 5
// core (1-2 MB on other current cores): a 15-thread fill of (33, 6) writes 577 KB a thread, an
// 8-thread one 1.1 MB.
constexpr std::size_t ResidentBytes = std::size_t{1} << 20;
#endif

}  // namespace

VectorPath FastestPath() {
  static const VectorPath path = BestVectorPath();
  return path;
}

MaskWriter::MaskWriter(const Space& space, VectorPath path, Stores stores)
    : n_(space.N()), k_(space.K()), path_(path), stores_(stores) {
  RequireSupported(path);
  if (stores == Stores::Streaming && path != VectorPath::Avx512)
    throw std::invalid_argument("streaming stores need the avx512 path");
  Seek(0);
}

void MaskWriter::Seek(Rank rank) {
  const Mask mask = AscendingMask(n_, k_, rank);
  const Position at = {n_, k_, &LevelTables(), LevelTables()[4].bound, {}};
  run_ = RunOf(at, mask, 0, k_, n_);
  run_.offset = AscendingRank(mask ^ run_.prefix);
}

void MaskWriter::Write(std::span<Mask> out) {
  Position at = {n_, k_, &LevelTables(), LevelTables()[4].bound, run_};
#if COMBOBENCH_HAS_X86_VECTORS
  if (stores_ == Stores::Streaming) {
    WriteAvx512StreamingPath(at, out.data(), out.size());
  } else if (path_ == VectorPath::Avx512) {
    if (out.size() * sizeof(Mask) <= ResidentBytes) {
      WriteAvx512Path<true>(at, out.data(), out.size());
    } else {
      WriteAvx512Path<false>(at, out.data(), out.size());
    }
  } else if (path_ == VectorPath::Avx2) {
    WriteAvx2Path(at, out.data(), out.size());
  } else {
    WritePortablePath(at, out.data(), out.size());
  }
#else
  WritePortablePath(at, out.data(), out.size());
#endif
  run_ = at.run;
}

}  // namespace combobench::combinations::detail
