#pragma once

// The table of the tuple writer and its writers of one run. Under a fixed prefix of k - low
// numbers whose last is c, the records' last `low` bytes (three, or more where the table stays
// small) run through the tails (d, e, ..) with d > c, which stand together at the end of one
// table of records (0, .., 0, d, e, ..) in lexicographic order; each block of output is that
// table's bytes OR the prefix bytes at the block's place in a pattern of the prefix repeated. A
// run's writer gets `size` bytes to write at `out` from `tails`, and `limit`, the end of what the
// call may write: inside it a store may spill into the next run, which overwrites it; none passes
// it.
//
// The pattern's blocks come from registers where they fit (up to seven blocks, for prefixes of up
// to 16 bytes), shuffled from the prefix at the run's start; else from memory, built a run
// ahead. Loading them block by block costs the vector writers a third of their speed. On AVX-512
// with byte permutes, some spaces' tails are packed, and each block is permuted from them and
// the prefix (TupleTails::Packed).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "Ranking.h"
#include "combobench/common/VectorTarget.h"

namespace combobench::combinations::detail {

// The pattern's period: the fewest bytes that hold whole records and whole 64-byte blocks, so
// that its blocks load aligned. At most 64 * 63 bytes; a block more follows it in a pattern.
constexpr std::size_t PatternPeriod(int k) {
  return std::lcm(static_cast<std::size_t>(k), std::size_t{64});
}

// `records` records of `width` bytes at `bytes`: the tails of `low` numbers from `first` on, up to
// n, in lexicographic order, at places width - low on (the places before stay as they are).
void WriteTails(Number* bytes, std::size_t records, int width, int low, int first, int n);

// Where the blocks of a period of the pattern (lcm(k, 64) bytes) load their packed tails of
// `low` bytes a record: block J loads 64 bytes at loads[J] bytes into the period's, anew where
// bit J of `plan` is set, else where the block before did, where the two blocks' tails fit in 64
// bytes. A period takes `period` packed bytes.
struct PackedLoads {
  std::array<std::uint32_t, 15> loads{};  // up to TupleTails::MaxRegisters blocks
  unsigned plan = 0;
  std::size_t period = 0;
};

constexpr PackedLoads PlanPackedLoads(int k, int low) {
  PackedLoads plan;
  const auto width = static_cast<std::size_t>(k);
  const std::size_t blocks = width / std::gcd(width, std::size_t{64});
  plan.period = 64 * blocks / width * static_cast<std::size_t>(low);
  std::size_t before = 0, load = 0;  // tail bytes before the block, and before its load
  for (std::size_t block = 0; block < blocks; ++block) {
    std::size_t tails = 0;
    for (std::size_t byte = 64 * block; byte < 64 * block + 64; ++byte)
      tails += byte % width >= width - static_cast<std::size_t>(low);
    if (block == 0 || before + tails - load > 64) {
      load = before;
      plan.plan |= 1u << block;
    }
    plan.loads[block] = static_cast<std::uint32_t>(load);
    before += tails;
  }
  return plan;
}

// Where the tails are packed for the AVX-512 writer with byte permutes: where blocks of a period
// share loads, for k of 5 to 7 and tails of two or three (not five and three). Where each block
// loads its own (k = 4 and 8), packing saved no loads, and the permutes cost 4 of 64 in the L2
// 1.43-1.50 us against 1.34-1.37.
constexpr bool PacksTails(int k, int low) {
  return k >= 5 && k <= 7 && (low == 2 || (low == 3 && k > 5));
}

// The tails of one space, k bytes a record; built once for each space in use.
class TupleTails {
 public:
  // The table of (n, k), built here or shared with an earlier call.
  static std::shared_ptr<const TupleTails> For(int n, int k);

  TupleTails(int n, int k);

  // The most bytes of a table whose tails are longer than three numbers. Beside the list going
  // out, a larger one is read from further than the L1 cache; six of 33 keeps three (its table
  // of four would take 189 KB).
  static constexpr Rank TailBudget = 32 * 1024;
  // The most bytes of a table of tails of three numbers where there is a prefix; past it the
  // tails are of two. A larger one is read from the L2 cache beside the list going out: 4 of 43
  // (46 KB) to 4 of 64 (159 KB) took 1.6-2.3x the store loop. Six of 36 (33 KB) keeps three.
  // Only up to ShortTailsUpTo numbers, as measured (4 to 6); larger k keep three, with which the
  // choice of tuples from masks was measured.
  static constexpr Rank ThreeTailBudget = 40 * 1024;
  static constexpr int ShortTailsUpTo = 8;

  // The numbers of the prefix: k less those of the tails.
  int High() const { return high_; }

  // The first byte of the run under a prefix whose last number is `last` (0 without a prefix),
  // and the run's number of records: looked up, so that a run's set-up computes neither.
  const Number* Tails(int last) const { return bytes_.data() + runs_[last].byte; }
  Rank Records(int last) const { return runs_[last].records; }

  // The most bytes of the merged table. Small, so that it stays in the L1 cache beside the
  // other; each run it takes the place of costs a set-up and a mispredicted exit.
  static constexpr Rank MergedBudget = 2 * 1024;
  // The runs under prefixes whose last number is above Merged() (Space::MaxN where none are)
  // are written as one run each: under the prefix less its last number, the tails of one number
  // more whose first is above Merged(), from a second table of records (0, .., 0, c, d, ..) in
  // lexicographic order. MergedTails(last) is its first record whose first number is `last`;
  // the table ends at MergedEnd(). Only the writers with the pattern in registers use it.
  int Merged() const { return merged_; }
  const Number* MergedTails(int last) const { return merged_bytes_.data() + merged_runs_[last]; }
  const Number* MergedEnd() const { return merged_bytes_.data() + merged_end_; }

  // Levels: where the prefix is many numbers, the runs of tails of one length are short (about
  // 20 tuples at 11 of 22), and each costs a set-up and a mispredicted exit. A level is a table of
  // the tails of m numbers all above a bound, within LevelBudget bytes, for m from the lowest
  // level up; a tuple's run is that of its shortest prefix, of q = k - m
  // numbers, whose next number is above the level's bound: the rest of that level's table, under
  // that prefix. The lowest level is the tails of three numbers (two where that table passes
  // LevelFullBudget), all of them, so that the tables stay in the L1 cache together (under 40
  // KB from 9 of 21 to 16 of 40). Built where the pattern can stay in registers, its prefix of
  // up to 16 numbers, and k >= LevelsFrom, as measured.
  static constexpr Rank LevelBudget = 4 * 1024;
  static constexpr Rank LevelFullBudget = 16 * 1024;
  static constexpr int LevelsFrom = 9;
  struct LevelRun {
    std::uint32_t from, to;  // bytes of LevelBytes()
  };
  bool Levels() const { return !level_bytes_.empty(); }
  // The longest prefix of the levels, and the pattern's blocks (as Registers()) and its shuffle
  // (as Shuffle(), for prefixes of up to LevelHigh() numbers, zero past their end).
  int LevelHigh() const { return level_high_; }
  int LevelRegisters() const { return level_registers_; }
  const Number* LevelShuffle() const { return level_shuffle_.data(); }
  const Number* LevelBytes() const { return level_bytes_.data(); }
  // For each prefix length q below 16, the bound its next number must pass (127 where there is
  // no level of k - q numbers; the lowest level's is LevelHigh()).
  const Number* Bounds() const { return bounds_.data(); }
  // The highest number at each place of a tuple, n - k + 1 + place, for the first 16 places.
  const Number* Tops() const { return tops_.data(); }
  // The run under a prefix of q numbers whose next number is `next`, the first of consecutive
  // ones: the level's tail (next, next + 1, ..) and those after it.
  LevelRun LevelRunAt(int q, int next) const {
    return level_runs_[static_cast<std::size_t>(q * (n_ + 2) + next)];
  }
  // The run that holds `tuple`, and the length of its prefix.
  LevelRun LevelRunOf(const Number* tuple, int& q) const;
  // The levels' runs over the runs under the prefixes of High() numbers (RunIndex's), for the
  // cost of a split.
  double RunShare() const { return run_share_; }

  // The most pattern blocks the vector writers keep in registers: AVX-512 has 32 of 64 bytes,
  // AVX2 16 of 32, two a block.
  static constexpr int MaxRegisters = 15;
  static constexpr int MaxAvx2Registers = 7;
  // The levels' runs are long enough for AVX2 to keep up to thirteen 32-byte blocks (k = 9 to
  // 13), one register left for the block going out and one for the prefix.
  static constexpr int MaxAvx2LevelRegisters = 13;
  // Packed tails: each record's `low` tail bytes alone, for the AVX-512 writer that spreads them
  // into the blocks with byte permutes (VBMI), which reads half the bytes at six of 33 (12 KB in
  // place of 24). Built where the pattern stays in registers under a prefix, for the k and tails
  // of PacksTails. PackedTails(last) is the packed run under a prefix whose last number is
  // `last`; PackedIndex() + 64 * J, the permute of block J of the pattern's period (PackedLoads):
  // a tail byte's place in the block's load, or 64 + its place in the prefix.
  bool Packed() const { return !packed_.empty(); }
  int Low() const { return k_ - high_; }
  const Number* PackedTails(int last) const { return packed_.data() + packed_runs_[last]; }
  const Number* PackedIndex() const { return packed_index_.data(); }

  // The 64-byte blocks of the pattern where the vector writers keep them in registers (k with
  // every factor 2 taken out: 1, 3, .., 15); 0 where they read the pattern from memory.
  int Registers() const { return registers_; }
  // For each byte of the pattern's first blocks, the place in the prefix of the number it holds,
  // or 0x80 (a shuffle's zero) for a tail byte: Registers() blocks of 64 bytes.
  const Number* Shuffle() const { return shuffle_.data(); }

 private:
  struct Run {
    std::size_t byte;
    Rank records;
  };
  int n_, k_;
  int high_;
  int registers_;
  std::vector<Number> bytes_;
  std::array<Run, Space::MaxN + 1> runs_;
  int merged_;
  std::vector<Number> merged_bytes_;
  std::array<std::size_t, Space::MaxN + 1> merged_runs_;
  std::size_t merged_end_;
  alignas(64) std::array<Number, 64 * MaxRegisters> shuffle_;
  alignas(64) std::array<Number, 64 * MaxRegisters> level_shuffle_;
  int level_high_;
  int level_registers_;
  std::vector<Number> level_bytes_;
  std::vector<LevelRun> level_runs_;
  std::array<LevelRun, Space::MaxN + 1> levels_;  // each level's table, by prefix length
  std::array<int, Space::MaxN + 1> level_bounds_;
  alignas(16) std::array<Number, 16> bounds_;
  alignas(16) std::array<Number, 16> tops_;
  double run_share_;
  std::vector<Number> packed_;
  std::array<std::size_t, Space::MaxN + 1> packed_runs_;
  alignas(64) std::array<Number, 64 * MaxRegisters> packed_index_;

  void BuildLevels(int low);
  void BuildPacked();
};

// What a run's writer knows of its prefix.
struct RunPattern {
  const Number* prefix;   // the prefix numbers; 16 bytes may be read
  const Number* pattern;  // the pattern in memory, where it is used
  const Number* shuffle;  // TupleTails::Shuffle
  std::size_t period;     // of the pattern in memory
};

// Bytes that a writer may read past the end of a run, and so of the table.
inline constexpr std::size_t Overread = 64;

// Bytes from `at` on, one by one; `phase` is the place in the pattern of byte `at`.
COMBOBENCH_FORCE_INLINE void WriteBytes(Number* out, const Number* tails, const Number* pattern,
                                        std::size_t at, std::size_t size, std::size_t phase) {
  for (; at < size; ++at, ++phase) out[at] = tails[at] | pattern[phase];
}

// Sets the bytes of prefix numbers `from` to `high` - 1 in `pattern` (the others stay zero).
inline void SetPattern(Number* pattern, const Number* prefix, int from, int high, int k) {
  const std::size_t end = PatternPeriod(k) + 64;
  for (int j = from; j < high; ++j)
    for (auto byte = static_cast<std::size_t>(j); byte < end; byte += static_cast<std::size_t>(k))
      pattern[byte] = prefix[j];
}

// Calls store(at, phase) for each whole block of `Width` bytes in a run of `size` bytes, where
// `phase` is the place in the pattern of byte `at`, a multiple of `Width` below `period`.
// Returns where the whole blocks end, and the phase there.
template <std::size_t Width, class Store>
COMBOBENCH_FORCE_INLINE std::pair<std::size_t, std::size_t> WholeBlocks(std::size_t size,
                                                                        std::size_t period,
                                                                        Store store) {
  std::size_t at = 0, phase = 0;
  for (; at + Width <= size; at += Width) {
    store(at, phase);
    phase += Width;
    phase = phase == period ? 0 : phase;
  }
  return {at, phase};
}

// The writers that read the pattern from memory: every path's, where the registers do not
// serve.
inline void WritePortable(Number* out, const Number* tails, std::size_t size, const Number* limit,
                          const RunPattern& run) {
  const auto word = [&](std::size_t at, std::size_t phase) {
    std::uint64_t bytes, prefix;
    std::memcpy(&bytes, tails + at, 8);
    std::memcpy(&prefix, run.pattern + phase, 8);
    bytes |= prefix;
    std::memcpy(out + at, &bytes, 8);
  };
  const auto [at, phase] = WholeBlocks<8>(size, run.period, word);
  if (at == size) return;
  if (out + at + 8 <= limit) return word(at, phase);
  WriteBytes(out, tails, run.pattern, at, size, phase);
}

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE __m256i Load32(const Number* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE void WriteAvx2(Number* out, const Number* tails,
                                                              std::size_t size, const Number* limit,
                                                              const RunPattern& run) {
  const auto block = [&](std::size_t at, std::size_t phase) COMBOBENCH_TARGET_AVX2 {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at),
                        _mm256_or_si256(Load32(tails + at), Load32(run.pattern + phase)));
  };
  const auto [at, phase] = WholeBlocks<32>(size, run.period, block);
  if (at == size) return;
  if (out + at + 32 <= limit) return block(at, phase);
  WriteBytes(out, tails, run.pattern, at, size, phase);
}

COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512(Number* out, const Number* tails,
                                                                  std::size_t size,
                                                                  const Number* limit,
                                                                  const RunPattern& run) {
  const auto block = [&](std::size_t at, std::size_t phase) COMBOBENCH_TARGET_AVX512 {
    return _mm512_or_si512(_mm512_loadu_si512(tails + at), _mm512_loadu_si512(run.pattern + phase));
  };
  const auto store = [&](std::size_t at, std::size_t phase) COMBOBENCH_TARGET_AVX512 {
    _mm512_storeu_si512(out + at, block(at, phase));
  };
  const auto [at, phase] = WholeBlocks<64>(size, run.period, store);
  if (at == size) return;
  if (out + at + 64 <= limit) return _mm512_storeu_si512(out + at, block(at, phase));
  const __mmask64 rest = (__mmask64{1} << (size - at)) - 1;  // fewer than 64 bytes
  _mm512_mask_storeu_epi8(out + at, rest, block(at, phase));
}

// The writers that keep the pattern's R blocks in registers, shuffled from the prefix, held in a
// register (broadcast to every 16-byte lane, where byte shuffles work) by TupleTails::Shuffle.
// Whole periods of R blocks, then the blocks left, each with its block of the pattern, then the
// last bytes.
template <int R>
COMBOBENCH_TARGET_AVX2 COMBOBENCH_FORCE_INLINE void WriteAvx2Registers(
    Number* out, const Number* tails, std::size_t size, const Number* limit, __m128i prefix,
    const Number* shuffle) {
  const __m256i heads = _mm256_broadcastsi128_si256(prefix);
  const auto block = [&](std::size_t at, __m256i pattern) COMBOBENCH_TARGET_AVX2 {
    return _mm256_or_si256(Load32(tails + at), pattern);
  };
  const auto store = [&](std::size_t at, __m256i pattern) COMBOBENCH_TARGET_AVX2 {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), block(at, pattern));
  };
  // Inlined: called, its stores of bytes could alias what it captures, and each store would
  // reload `out` and `tails` (9 to 15 blocks: 2.6x the store loop).
  [&]<int... J>(std::integer_sequence<int, J...>) COMBOBENCH_TARGET_AVX2
      __attribute__((always_inline)) {
    const __m256i pattern[R] = {_mm256_shuffle_epi8(
        heads, _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle + 32 * J)))...};
    std::size_t at = 0;
    for (; at + 32 * R <= size; at += 32 * R) (store(at + 32 * J, pattern[J]), ...);
    __m256i last = pattern[0];
    (void)((at + 32 <= size ? (store(at, pattern[J]), at += 32, true)
                            : (last = pattern[J], false)) &&
           ...);
    if (at == size) return;
    if (out + at + 32 <= limit) return store(at, last);
    alignas(32) Number bytes[32];  // the last bytes, one by one
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), block(at, last));
    std::memcpy(out + at, bytes, size - at);
  }
  (std::make_integer_sequence<int, R>{});
}

template <int R>
COMBOBENCH_TARGET_AVX512 COMBOBENCH_FORCE_INLINE void WriteAvx512Registers(
    Number* out, const Number* tails, std::size_t size, const Number* limit, __m128i prefix,
    const Number* shuffle) {
  // Zero-masked with every lane kept: the same instruction, without the undefined source that
  // GCC 12's unmasked form passes and then warns about.
  const __m512i heads = _mm512_maskz_broadcast_i32x4(0xFFFF, prefix);
  const auto block = [&](std::size_t at, __m512i pattern) COMBOBENCH_TARGET_AVX512 {
    return _mm512_or_si512(_mm512_loadu_si512(tails + at), pattern);
  };
  const auto store = [&](std::size_t at, __m512i pattern) COMBOBENCH_TARGET_AVX512 {
    _mm512_storeu_si512(out + at, block(at, pattern));
  };
  [&]<int... J>(std::integer_sequence<int, J...>) COMBOBENCH_TARGET_AVX512
      __attribute__((always_inline)) {
    const __m512i pattern[R] = {_mm512_shuffle_epi8(heads, _mm512_load_si512(shuffle + 64 * J))...};
    std::size_t at = 0;
    for (; at + 64 * R <= size; at += 64 * R) (store(at + 64 * J, pattern[J]), ...);
    __m512i last = pattern[0];
    (void)((at + 64 <= size ? (store(at, pattern[J]), at += 64, true)
                            : (last = pattern[J], false)) &&
           ...);
    if (at == size) return;
    if (out + at + 64 <= limit) return store(at, last);
    const __mmask64 rest = (__mmask64{1} << (size - at)) - 1;  // fewer than 64 bytes
    _mm512_mask_storeu_epi8(out + at, rest, block(at, last));
  }
  (std::make_integer_sequence<int, R>{});
}

#define COMBOBENCH_TARGET_AVX512_PERMUTES \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,bmi2")))

// The writer of the packed tails (TupleTails::Packed) of (K, Low): each block a byte permute of
// the packed tails loaded for it and the prefix broadcast, with no pattern to shuffle for the
// run, and the loads' places constants.
template <int K, int Low>
COMBOBENCH_TARGET_AVX512_PERMUTES COMBOBENCH_FORCE_INLINE void WriteAvx512Packed(
    Number* out, const Number* packed, std::size_t size, const Number* limit, __m128i prefix,
    const Number* permutes) {
  constexpr int R = K / std::gcd(K, 64);
  constexpr PackedLoads Plan = PlanPackedLoads(K, Low);
  const __m512i heads = _mm512_maskz_broadcast_i32x4(0xFFFF, prefix);
  [&]<int... J>(std::integer_sequence<int, J...>) COMBOBENCH_TARGET_AVX512_PERMUTES
      __attribute__((always_inline)) {
    const __m512i index[R] = {_mm512_load_si512(permutes + 64 * J)...};
    __m512i source = _mm512_setzero_si512();
    const Number* from = packed;
    const auto block = [&](int j) COMBOBENCH_TARGET_AVX512_PERMUTES {
      if (Plan.plan >> j & 1) source = _mm512_loadu_si512(from + Plan.loads[j]);
      return _mm512_permutex2var_epi8(source, index[j], heads);
    };
    std::size_t at = 0;
    for (; at + 64 * R <= size; at += 64 * R, from += Plan.period)
      (_mm512_storeu_si512(out + at + 64 * J, block(J)), ...);
    __m512i last = source;
    (void)((at + 64 <= size ? (_mm512_storeu_si512(out + at, block(J)), at += 64, true)
                            : (last = block(J), false)) &&
           ...);
    if (at == size) return;
    if (out + at + 64 <= limit) return _mm512_storeu_si512(out + at, last);
    const __mmask64 rest = (__mmask64{1} << (size - at)) - 1;  // fewer than 64 bytes
    _mm512_mask_storeu_epi8(out + at, rest, last);
  }
  (std::make_integer_sequence<int, R>{});
}
#endif

}  // namespace combobench::combinations::detail
