#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <numeric>
#include <type_traits>

#include "Ranking.h"
#include "TupleTable.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations::detail {

void WriteTails(Number* bytes, std::size_t records, int width, int low, int first, int n) {
  const auto place = static_cast<std::size_t>(width - low);
  int tail[Space::MaxN];
  for (int i = 0; i < low; ++i) tail[i] = first + i;
  for (std::size_t record = 0; record < records; ++record) {
    for (int i = 0; i < low; ++i)
      bytes[record * static_cast<std::size_t>(width) + place + static_cast<std::size_t>(i)] =
          static_cast<Number>(tail[i]);
    // An odometer whose digit i runs up to n - (low - 1 - i).
    int i = low - 1;
    while (i >= 0 && tail[i] == n - (low - 1 - i)) --i;
    if (i < 0) break;
    ++tail[i];
    for (int j = i + 1; j < low; ++j) tail[j] = tail[j - 1] + 1;
  }
}

TupleTails::TupleTails(int n, int k)
    : n_(n),
      k_(k),
      high_(0),
      registers_(0),
      runs_{},
      merged_(Space::MaxN),
      merged_runs_{},
      merged_end_(0),
      shuffle_{},
      level_shuffle_{},
      level_high_(0),
      level_registers_(0),
      levels_{},
      level_bounds_{},
      bounds_{},
      tops_{},
      run_share_(1),
      packed_runs_{},
      packed_index_{} {
  // Tails of three numbers, or more while the table stays within TailBudget: the longer the
  // tails, the longer the runs, and the fewer set-ups.
  int low = std::min(k, 3);
  if (k > 3 && k <= ShortTailsUpTo &&
      Binomial(n - k + 3, 3) * static_cast<Rank>(k) > ThreeTailBudget)
    low = 2;
  while (low < k && Binomial(n - k + low + 1, low + 1) * static_cast<Rank>(k) <= TailBudget) ++low;
  const int high = k - low;
  high_ = high;
  // The tails of `low` numbers above the least last prefix number, `high`, in lexicographic
  // order, as an odometer whose digit i runs up to n - (low - 1 - i).
  const auto records = static_cast<std::size_t>(Binomial(n - high, low));
  const auto width = static_cast<std::size_t>(k);
  bytes_.assign(records * width + Overread, 0);
  WriteTails(bytes_.data(), records, k, low, high + 1, n);
  // The run under a last prefix number is the table's last C(n - last, low) records.
  for (int last = high; last <= n; ++last) {
    const Rank run = Binomial(n - last, low);
    runs_[static_cast<std::size_t>(last)] = {(records - run) * width, run};
  }
  // The merged table: the tails of low + 1 numbers whose first is above `merged_`, as many as
  // MergedBudget holds. The lowest last number is `high`, the highest n - low.
  if (high > 0) {
    int merged = n - low;
    while (merged > high - 1 &&
           Binomial(n - merged + 1, low + 1) * static_cast<Rank>(k) <= MergedBudget)
      --merged;
    if (merged < n - low) {
      merged_ = merged;
      const auto count = static_cast<std::size_t>(Binomial(n - merged, low + 1));
      merged_end_ = count * width;
      merged_bytes_.assign(merged_end_ + Overread, 0);
      WriteTails(merged_bytes_.data(), count, k, low + 1, merged + 1, n);
      std::size_t start = 0;
      for (int last = merged + 1; last <= n - low; ++last) {
        merged_runs_[static_cast<std::size_t>(last)] = start;
        start += static_cast<std::size_t>(Binomial(n - last, low)) * width;
      }
    }
  }
  // A pattern of R 64-byte blocks in registers: R = k / gcd(k, 64), one block without a prefix;
  // shuffled from 16 bytes.
  const int blocks = high == 0 ? 1 : k / std::gcd(k, 64);
  if (high <= 16 && blocks <= MaxRegisters) registers_ = blocks;
  for (std::size_t byte = 0; byte < shuffle_.size(); ++byte) {
    const auto place = static_cast<int>(byte % width);
    shuffle_[byte] = place < high ? static_cast<Number>(place) : Number{0x80};
  }
  if (high > 0 && registers_ > 0 && PacksTails(k, low)) BuildPacked();
  const int level_blocks = k / std::gcd(k, 64);
  if (k < LevelsFrom || k == n || level_blocks > MaxRegisters) return;
  const int level_low =
      k - 3 <= 16 && Binomial(n - k + 3, 3) * static_cast<Rank>(k) <= LevelFullBudget ? 3 : 2;
  if (k - level_low > 16) return;
  level_registers_ = level_blocks;
  BuildLevels(level_low);
}

std::shared_ptr<const TupleTails> TupleTails::For(int n, int k) {
  // The tables of the spaces used last (up to some hundreds of KB each), so that filling one
  // space in many small ranges builds its table once.
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const TupleTails>> kept;  // the latest used last
  constexpr std::size_t Kept = 8;
  std::lock_guard lock(mutex);
  const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& tails) {
    return tails->n_ == n && tails->k_ == k;
  });
  std::shared_ptr<const TupleTails> tails;
  if (found != kept.end()) {
    tails = *found;
    kept.erase(found);
  } else {
    tails = std::make_shared<const TupleTails>(n, k);
    if (kept.size() == Kept) kept.erase(kept.begin());
  }
  kept.push_back(tails);
  return tails;
}

namespace {

// What a writer writes, which stays the same.
struct Layout {
  int n, k, high;
  std::size_t period;  // the pattern's
  const TupleTails* tails;
  bool memory;  // whether the pattern is read from memory
  bool levels;  // whether the runs are the levels' (the pattern in registers)
};

// Makes pattern `which` hold `prefix`, rewriting it from its first number that differs.
void Build(const Layout& layout, TuplePosition& at, int which) {
  const auto w = static_cast<std::size_t>(which);
  const Number* const prefix = at.prefixes[w].data();
  int from = 0;
  TuplePatterns& memory = *at.memory;
  while (from < layout.high && memory.built[w][static_cast<std::size_t>(from)] == prefix[from])
    ++from;
  if (from == layout.high) return;
  SetPattern(memory.patterns[w].data(), prefix, from, layout.high, layout.k);
  std::copy(prefix + from, prefix + layout.high, memory.built[w].begin() + from);
}

// Makes the prefix after the current one, in lexicographic order, and its pattern, where there
// is one: an odometer whose digit i runs up to n - k + 1 + i.
void Ahead(const Layout& layout, TuplePosition& at) {
  const Number* const prefix = at.prefixes[static_cast<std::size_t>(at.current)].data();
  if (layout.high == 0 || prefix[0] == layout.n - layout.k + 1) return;
  int i = layout.high - 1;
  while (prefix[i] == layout.n - layout.k + 1 + i) --i;
  Number* const next = at.prefixes[static_cast<std::size_t>(at.current ^ 1)].data();
  std::memcpy(next, prefix, combinations::Space::MaxN);
  next[i] = static_cast<Number>(prefix[i] + 1);
  for (int j = i + 1; j < layout.high; ++j) next[j] = static_cast<Number>(next[j - 1] + 1);
  if (layout.memory) Build(layout, at, at.current ^ 1);
  at.ahead = true;
}

// Writes `records` tuples at `out`, run by run; `write(out, tails, size, limit, pattern)`
// writes one run of `size` bytes.
template <class Writer>
COMBOBENCH_FORCE_INLINE void WriteRuns(const Layout& layout, TuplePosition& at, Number* out,
                                       std::size_t records, Writer write) {
  const auto k = static_cast<std::size_t>(layout.k);
  const Number* const limit = out + records * k;
  while (records > 0) {
    const auto current = static_cast<std::size_t>(at.current);
    // Without a prefix (k <= 3) there is one run, the whole layout.
    const int last =
        layout.high > 0 ? at.prefixes[current][static_cast<std::size_t>(layout.high - 1)] : 0;
    const Rank run = layout.tails->Records(last);
    if (at.offset == run) {  // moved on only when more is asked, so never past the last run
      if (!at.ahead) Ahead(layout, at);
      at.current ^= 1;
      at.ahead = false;
      at.offset = 0;
      continue;
    }
    if (!at.ahead) Ahead(layout, at);
    const auto part = static_cast<std::size_t>(std::min<Rank>(run - at.offset, records));
    const RunPattern pattern = {at.prefixes[current].data(),
                                layout.memory ? at.memory->patterns[current].data() : nullptr,
                                layout.tails->Shuffle(), layout.period};
    write(out, layout.tails->Tails(last) + at.offset * k, part * k, limit, pattern);
    out += part * k;
    records -= part;
    at.offset += part;
  }
}

void WritePortablePath(const Layout& layout, TuplePosition& at, Number* out, std::size_t records) {
  WriteRuns(layout, at, out, records, [](auto... run) { WritePortable(run...); });
}

#if COMBOBENCH_HAS_X86_VECTORS
// Byte 15 is 1: loaded from Steps + 15 - i, a vector that adds 1 to byte i.
alignas(16) constexpr Number Steps[31] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// The prefix after `prefix` (in a register, as the writers in registers take it) in
// lexicographic order, by the odometer Ahead runs; `last` becomes its last number. Taken once the
// last number can go no higher: rarely, so that the round trip through memory does not count.
__attribute__((noinline)) __m128i NextPrefix(const Layout& layout, __m128i prefix, int& last) {
  alignas(16) Number numbers[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(numbers), prefix);
  int i = layout.high - 1;
  while (numbers[i] == layout.n - layout.k + 1 + i) --i;
  ++numbers[i];
  for (int j = i + 1; j < layout.high; ++j) numbers[j] = static_cast<Number>(numbers[j - 1] + 1);
  last = numbers[layout.high - 1];
  return _mm_load_si128(reinterpret_cast<const __m128i*>(numbers));
}

// WriteRuns for the writers that keep the pattern in registers: the prefix stays in a register,
// and the next one is the current one with its last number one higher, but where that number
// is at its highest. `write(out, tails, size, limit, prefix)` writes one run; where given,
// `write_packed` takes the runs of the packed tails (TupleTails::PackedTails) in its place, as the
// merged ones stay `write`'s.
template <class Writer, class PackedWriter = std::nullptr_t>
COMBOBENCH_FORCE_INLINE void WriteRunsInRegisters(const Layout& layout, TuplePosition& at,
                                                  Number* out, std::size_t records, Writer write,
                                                  PackedWriter write_packed = nullptr) {
  const auto k = static_cast<std::size_t>(layout.k);
  const Number* const limit = out + records * k;
  Number* const stored = at.prefixes[static_cast<std::size_t>(at.current)].data();
  __m128i prefix = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored));
  const int high = layout.high;
  int last = high > 0 ? stored[high - 1] : 0;
  const int top = layout.n - layout.k + high;  // the highest last number
  const __m128i step =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(Steps + 15 - std::max(high - 1, 0)));
  const TupleTails& tails = *layout.tails;
  const int merged = tails.Merged();
  // The last number's byte, and the prefix with that number set to `number`.
  const __m128i last_byte = _mm_cmpgt_epi8(step, _mm_setzero_si128());
  const auto with_last = [&](int number) {
    return _mm_or_si128(_mm_andnot_si128(last_byte, prefix),
                        _mm_and_si128(last_byte, _mm_set1_epi8(static_cast<char>(number))));
  };
  Rank offset = at.offset;
  for (;;) {
    if (last > merged) {
      // The runs under this prefix less its last number, from `last` on: one run of the merged
      // table.
      const Number* const from = tails.MergedTails(last) + offset * k;
      const auto size = static_cast<std::size_t>(tails.MergedEnd() - from);
      const std::size_t part = std::min(size, records * k);
      write(out, from, part, limit, _mm_andnot_si128(last_byte, prefix));
      out += part;
      records -= part / k;
      if (records == 0) {
        // Left as the other runs leave it: the run of the next record, and its place there.
        if (part < size) {
          last = from[part + static_cast<std::size_t>(high - 1)];
          offset = static_cast<Rank>(from + part - tails.MergedTails(last)) / k;
        } else {
          last = top;
          offset = tails.Records(top);
        }
        prefix = with_last(last);
        break;
      }
      last = top;
      prefix = NextPrefix(layout, with_last(top), last);
      offset = 0;
      continue;
    }
    const Rank run = tails.Records(last);
    const auto part = static_cast<std::size_t>(std::min<Rank>(run - offset, records));
    if constexpr (std::is_same_v<PackedWriter, std::nullptr_t>)
      write(out, tails.Tails(last) + offset * k, part * k, limit, prefix);
    else
      write_packed(out, tails.PackedTails(last) + offset * static_cast<Rank>(tails.Low()), part * k,
                   limit, prefix);
    out += part * k;
    records -= part;
    offset += part;
    // Moved on only when more is asked, so never past the last run.
    if (records == 0) break;
    offset = 0;
    if (last < top) {
      ++last;
      prefix = _mm_add_epi8(prefix, step);
    } else {
      prefix = NextPrefix(layout, prefix, last);
    }
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(stored), prefix);
  at.offset = offset;
  at.ahead = false;
}

// Moves from a run of the levels that has ended to the next: the tuple after its last one is the
// prefix up to the last place i below its highest, that number one higher, and consecutive
// numbers on; its run is that of its shortest prefix (of at least i + 1 numbers, where no
// shorter one passes its level's bound, or i, where the number at i does) whose next number
// passes its level's bound. In the prefix's register: the bytes past the prefix stay zero.
COMBOBENCH_FORCE_INLINE void NextLevelRun(const TupleTails& tails, __m128i& prefix, int& high,
                                          TupleTails::LevelRun& run) {
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i tops = _mm_load_si128(reinterpret_cast<const __m128i*>(tails.Tops()));
  const __m128i bounds = _mm_load_si128(reinterpret_cast<const __m128i*>(tails.Bounds()));
  const auto at_top =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(prefix, tops))) | (~0u << high);
  // Never past the last run, so that some place is below its highest.
  const int i = 31 - __builtin_clz(~at_top & 0xFFFFu);
  const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(prefix));
  const auto up = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(prefix, prefix)));
  const int from = static_cast<int>(((i < 8 ? low : up) >> (8 * (i & 7))) & 0xFF) + 1 - i;
  // The tuple's numbers from place i on: from + place.
  const __m128i ramp = _mm_add_epi8(places, _mm_set1_epi8(static_cast<char>(from)));
  const auto passes = (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(ramp, bounds))) |
                       (1u << tails.LevelHigh())) &
                      (~0u << i);
  high = __builtin_ctz(passes);
  const __m128i kept = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(i)), places);
  const __m128i within = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(high)), places);
  prefix = _mm_and_si128(_mm_or_si128(_mm_and_si128(kept, prefix), _mm_andnot_si128(kept, ramp)),
                         within);
  run = tails.LevelRunAt(high, from + high);
}

// Where a writer of the levels stands within one call, the pattern in registers. Each path's
// writer runs the loop itself (the same few lines), so that its writer of one run is inlined:
// called, it cost 13 of 20 about 8 % and 13 of 26 a fifth more time.
class LevelRuns {
 public:
  COMBOBENCH_FORCE_INLINE LevelRuns(const Layout& layout, TuplePosition& at, Number* out,
                                    std::size_t records)
      : tails_(*layout.tails),
        at_(at),
        out_(out),
        limit_(out + records * static_cast<std::size_t>(layout.k)),
        left_(records * static_cast<std::size_t>(layout.k)),
        prefix_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at.prefixes[0].data()))),
        high_(at.high),
        run_{static_cast<std::uint32_t>(at.from), static_cast<std::uint32_t>(at.to)} {}

  // What to write now: `Size()` bytes at `Out()` from `Tails()`, under `Prefix()`, none past
  // `Limit()`.
  Number* Out() const { return out_; }
  const Number* Tails() const { return tails_.LevelBytes() + run_.from; }
  std::size_t Size() const { return std::min<std::size_t>(run_.to - run_.from, left_); }
  const Number* Limit() const { return limit_; }
  __m128i Prefix() const { return prefix_; }

  // Moves past `size` bytes written: to the next run, where more is asked (so never past the
  // last run), else false, the place kept for the next call.
  COMBOBENCH_FORCE_INLINE bool Advance(std::size_t size) {
    out_ += size;
    left_ -= size;
    run_.from += static_cast<std::uint32_t>(size);
    if (left_ > 0) {
      NextLevelRun(tails_, prefix_, high_, run_);
      return true;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at_.prefixes[0].data()), prefix_);
    at_.high = high_;
    at_.from = run_.from;
    at_.to = run_.to;
    return false;
  }

 private:
  const TupleTails& tails_;
  TuplePosition& at_;
  Number* out_;
  const Number* limit_;
  std::size_t left_;
  __m128i prefix_;
  int high_;
  TupleTails::LevelRun run_;
};

// Registers: the pattern's blocks in registers, or 0 for the pattern in memory.
template <int Registers>
COMBOBENCH_TARGET_AVX2 void WriteAvx2Path(const Layout& layout, TuplePosition& at, Number* out,
                                          std::size_t records) {
  if constexpr (Registers == 0) {
    WriteRuns(layout, at, out, records,
              [](auto... run) COMBOBENCH_TARGET_AVX2 { WriteAvx2(run...); });
  } else {
    const Number* const shuffle =
        layout.levels ? layout.tails->LevelShuffle() : layout.tails->Shuffle();
    if (layout.levels) {
      LevelRuns runs(layout, at, out, records);
      for (std::size_t size = runs.Size();; size = runs.Size()) {
        WriteAvx2Registers<Registers>(runs.Out(), runs.Tails(), size, runs.Limit(), runs.Prefix(),
                                      shuffle);
        if (!runs.Advance(size)) return;
      }
    }
    WriteRunsInRegisters(layout, at, out, records, [shuffle](auto... run) COMBOBENCH_TARGET_AVX2 {
      WriteAvx2Registers<Registers>(run..., shuffle);
    });
  }
}

template <int Registers>
COMBOBENCH_TARGET_AVX512 void WriteAvx512Path(const Layout& layout, TuplePosition& at, Number* out,
                                              std::size_t records) {
  if constexpr (Registers == 0) {
    WriteRuns(layout, at, out, records,
              [](auto... run) COMBOBENCH_TARGET_AVX512 { WriteAvx512(run...); });
  } else {
    const Number* const shuffle =
        layout.levels ? layout.tails->LevelShuffle() : layout.tails->Shuffle();
    if (layout.levels) {
      LevelRuns runs(layout, at, out, records);
      for (std::size_t size = runs.Size();; size = runs.Size()) {
        WriteAvx512Registers<Registers>(runs.Out(), runs.Tails(), size, runs.Limit(), runs.Prefix(),
                                        shuffle);
        if (!runs.Advance(size)) return;
      }
    }
    WriteRunsInRegisters(layout, at, out, records, [shuffle](auto... run) COMBOBENCH_TARGET_AVX512 {
      WriteAvx512Registers<Registers>(run..., shuffle);
    });
  }
}

// The packed tails' runs of (K, Low), the merged runs as WriteAvx512Path's.
template <int K, int Low>
COMBOBENCH_TARGET_AVX512_PERMUTES void WriteAvx512PackedPath(const Layout& layout,
                                                             TuplePosition& at, Number* out,
                                                             std::size_t records) {
  const Number* const shuffle = layout.tails->Shuffle();
  const Number* const permutes = layout.tails->PackedIndex();
  WriteRunsInRegisters(
      layout, at, out, records,
      [shuffle](auto... run) COMBOBENCH_TARGET_AVX512_PERMUTES {
        WriteAvx512Registers<K / std::gcd(K, 64)>(run..., shuffle);
      },
      [permutes](auto... run)
          COMBOBENCH_TARGET_AVX512_PERMUTES { WriteAvx512Packed<K, Low>(run..., permutes); });
}
#endif

using PathWriter = void (*)(const Layout&, TuplePosition&, Number*, std::size_t);

// The writer for `path` with the pattern in `registers` blocks (0: in memory).
PathWriter Choose(VectorPath path, int registers) {
#if COMBOBENCH_HAS_X86_VECTORS
  constexpr PathWriter avx2[] = {&WriteAvx2Path<0>, &WriteAvx2Path<1>, nullptr, &WriteAvx2Path<3>,
                                 nullptr,           &WriteAvx2Path<5>, nullptr, &WriteAvx2Path<7>,
                                 nullptr,           &WriteAvx2Path<9>, nullptr, &WriteAvx2Path<11>,
                                 nullptr,           &WriteAvx2Path<13>};
  constexpr PathWriter avx512[] = {&WriteAvx512Path<0>,
                                   &WriteAvx512Path<1>,
                                   nullptr,
                                   &WriteAvx512Path<3>,
                                   nullptr,
                                   &WriteAvx512Path<5>,
                                   nullptr,
                                   &WriteAvx512Path<7>,
                                   nullptr,
                                   &WriteAvx512Path<9>,
                                   nullptr,
                                   &WriteAvx512Path<11>,
                                   nullptr,
                                   &WriteAvx512Path<13>,
                                   nullptr,
                                   &WriteAvx512Path<15>};
  static_assert(std::size(avx512) == TupleTails::MaxRegisters + 1);
  static_assert(std::size(avx2) == TupleTails::MaxAvx2LevelRegisters + 1);
  if (path == VectorPath::Avx512) return avx512[registers];
  if (path == VectorPath::Avx2) return avx2[registers];
#endif
  (void)registers;
  return &WritePortablePath;
}

#if COMBOBENCH_HAS_X86_VECTORS
// Whether the processor permutes bytes (VBMI) beside the AVX-512 path's own.
bool PermutesBytes() {
  static const bool permutes = __builtin_cpu_supports("avx512vbmi");
  return permutes;
}
#endif

// The packed tails' writer of (k, low), for each of PacksTails.
PathWriter ChoosePacked(int k, int low) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (!PermutesBytes()) return nullptr;
  if (k == 5 && low == 2) return &WriteAvx512PackedPath<5, 2>;
  if (k == 6 && low == 2) return &WriteAvx512PackedPath<6, 2>;
  if (k == 6 && low == 3) return &WriteAvx512PackedPath<6, 3>;
  if (k == 7 && low == 2) return &WriteAvx512PackedPath<7, 2>;
  if (k == 7 && low == 3) return &WriteAvx512PackedPath<7, 3>;
#endif
  (void)k;
  (void)low;
  return nullptr;
}

}  // namespace

TupleWriter::TupleWriter(const Space& space, VectorPath path, TupleSource source)
    : n_(space.N()), k_(space.K()), high_(0), path_(path) {
  RequireSupported(path);
  owned_ = TupleTails::For(n_, k_);
  tails_ = owned_.get();
  high_ = tails_->High();
  if (source == TupleSource::UnpackedTable) {
    packed_ = false;
    source = TupleSource::Table;
  }
  if (source == TupleSource::Chosen)
    source =
        TuplesFasterFromMasks(space, path, RunIndex(space.Count()), PatternInMemory() && !Levels())
            ? TupleSource::Masks
            : TupleSource::Table;
  if (source == TupleSource::Masks && k_ < n_) {
    owned_.reset();
    tails_ = nullptr;
    high_ = 0;
    masks_.emplace(space, path);
    return;
  }
  Seek(0);
}

TupleWriter::TupleWriter(const TupleWriter& writer, Rank rank)
    : n_(writer.n_),
      k_(writer.k_),
      high_(writer.high_),
      path_(writer.path_),
      packed_(writer.packed_),
      tails_(writer.tails_),
      masks_(writer.masks_) {
  Seek(rank);
}

// The pattern is read from memory on the portable path, and where the registers do not serve.
bool TupleWriter::PatternInMemory() const {
  return path_ == VectorPath::Portable || tails_->Registers() == 0 ||
         (path_ == VectorPath::Avx2 && tails_->Registers() > TupleTails::MaxAvx2Registers);
}

// The levels' runs where the pattern stays in registers; the portable path reads it from memory.
bool TupleWriter::Levels() const {
  return tails_ && tails_->Levels() &&
         (path_ == VectorPath::Avx512 ||
          (path_ == VectorPath::Avx2 &&
           tails_->LevelRegisters() <= TupleTails::MaxAvx2LevelRegisters));
}

void TupleWriter::Seek(Rank rank) {
  if (masks_) return masks_->Seek(rank);
  Number tuple[Space::MaxN] = {};
  LexTuple(n_, k_, rank, tuple);
  if (Levels()) {
    const TupleTails::LevelRun run = tails_->LevelRunOf(tuple, at_.high);
    std::array<Number, Space::MaxN> prefix{};
    std::copy(tuple, tuple + at_.high, prefix.begin());
    at_.prefixes[0] = prefix;
    at_.from = run.from;
    at_.to = run.to;
    return;
  }
  std::copy(tuple, tuple + high_, at_.prefixes[static_cast<std::size_t>(at_.current)].begin());
  at_.ahead = false;
  if (PatternInMemory()) {
    if (!at_.memory) at_.memory = std::make_unique<TuplePatterns>();
    Build(Layout{n_, k_, high_, PatternPeriod(k_), tails_, true, false}, at_, at_.current);
  }
  // The tail's place among the tails above the prefix's last number.
  const int last = high_ > 0 ? tuple[high_ - 1] : 0;
  Number tail[Space::MaxN];
  for (int i = 0; i < k_ - high_; ++i) tail[i] = static_cast<Number>(tuple[high_ + i] - last);
  at_.offset = LexRank(n_ - last, k_ - high_, tail);
}

void TupleWriter::Write(std::span<Number> out) {
  if (masks_) return masks_->Write(out);
  const bool memory = PatternInMemory();
  const Layout layout = {n_, k_, high_, PatternPeriod(k_), tails_, memory, Levels()};
  if (packed_ && path_ == VectorPath::Avx512 && !memory && !layout.levels && tails_->Packed())
    if (const PathWriter packed = ChoosePacked(k_, tails_->Low()))
      return packed(layout, at_, out.data(), out.size() / static_cast<std::size_t>(k_));
  Choose(path_, layout.levels ? tails_->LevelRegisters()
                : memory      ? 0
                              : tails_->Registers())(layout, at_, out.data(),
                                                out.size() / static_cast<std::size_t>(k_));
}

Rank TupleWriter::RunIndex(Rank rank) const {
  if (masks_) return 0;
  const int low = k_ - high_;
  if (rank == Binomial(n_, k_)) return Binomial(n_ - low, high_);
  if (high_ == 0) return 0;
  Number tuple[Space::MaxN];
  LexTuple(n_, k_, rank, tuple);
  return LexRank(n_ - low, high_, tuple);
}

double TupleWriter::RunShare() const { return Levels() ? tails_->RunShare() : 1; }

void TupleTails::BuildPacked() {
  const auto width = static_cast<std::size_t>(k_);
  const auto low = width - static_cast<std::size_t>(high_);
  const std::size_t records = (bytes_.size() - Overread) / width;
  packed_.assign(records * low + Overread, 0);
  for (std::size_t record = 0; record < records; ++record)
    std::copy_n(bytes_.data() + record * width + width - low, low, packed_.data() + record * low);
  for (std::size_t last = 0; last < runs_.size(); ++last)
    packed_runs_[last] = runs_[last].byte / width * low;
  static_assert(std::tuple_size_v<decltype(PackedLoads::loads)> == MaxRegisters);
  const PackedLoads plan = PlanPackedLoads(k_, k_ - high_);
  std::size_t before = 0;  // tail bytes before the byte in the period
  for (std::size_t block = 0; block < static_cast<std::size_t>(registers_); ++block)
    for (std::size_t byte = 64 * block; byte < 64 * block + 64; ++byte) {
      const std::size_t place = byte % width;
      packed_index_[byte] = place < width - low ? static_cast<Number>(64 + place)
                                                : static_cast<Number>(before++ - plan.loads[block]);
    }
}

}  // namespace combobench::combinations::detail
