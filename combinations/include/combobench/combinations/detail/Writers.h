#pragma once

// The writers behind fill, parallel fill and visit. Not part of the library's surface: their
// arguments are not checked, and they may change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "combobench/combinations/Space.h"
#include "combobench/common/VectorPath.h"

namespace combobench::combinations::detail {

// The widest path the processor runs, found once.
VectorPath FastestPath();

// One run of a mask writer: the masks of `low` bits below bit `end` from a table, in ascending
// order, ORed with `prefix`, the higher bits.
struct MaskRun {
  Mask prefix;
  int low, end;
  Rank offset;  // the next mask's place in the run
};

// Writes the masks of one space in ascending order from a given rank on, run by run, from
// tables of the masks of a few bits. The runs are long: where a table cannot hold every mask of
// a run's low bits, it holds those below a bound, and the higher places of the highest low bit
// each begin runs of one bit fewer.
// How a mask writer stores: through the caches, or around them (non-temporal stores, AVX-512
// only), which pays only for lists larger than the last-level cache.
enum class Stores { Cached, Streaming };

class MaskWriter {
 public:
  // At rank 0. Throws std::invalid_argument where the processor cannot run `path`, or where
  // `stores` is Streaming and `path` is not Avx512.
  MaskWriter(const Space& space, VectorPath path, Stores stores = Stores::Cached);
  // A copy of `writer` at `rank`, as TupleWriter has for the parts of a fill.
  MaskWriter(const MaskWriter& writer, Rank rank) : MaskWriter(writer) { Seek(rank); }

  // Moves to `rank`, below the space's count.
  void Seek(Rank rank);
  // Writes the next out.size() masks, which the space must hold, and moves past them. Stores
  // nothing outside `out`.
  void Write(std::span<Mask> out);

 private:
  int n_, k_;
  VectorPath path_;
  Stores stores_;
  MaskRun run_{};
};

// Writes the tuples of one space with k < n in lexicographic order, which is the ascending
// order of the masks of their complements (n - k of n): those masks come from a mask writer a
// block at a time into a buffer in the L1 cache, and each one's zero bits become its k numbers
// (packed by a byte mask on AVX-512 with VBMI2, else a byte of the mask at a time from a table).
// As fast at any k as the mask writer, where the table writer's runs grow short.
class TuplesFromMasks {
 public:
  // At rank 0. Throws std::invalid_argument where k = n, or where the processor cannot run
  // `path`.
  TuplesFromMasks(const Space& space, VectorPath path);

  void Seek(Rank rank);
  // As TupleWriter::Write.
  void Write(std::span<Number> out);

 private:
  static Space Complement(const Space& space);

  int n_, k_;
  VectorPath path_;
  MaskWriter masks_;
};

// The tuples of k numbers that are the zero bits below bit n of `count` masks of n - k of n (bit
// b for the number n - b), k bytes each from `out`, on `path`, which the processor must run:
// nothing written at or past `end`, at least count * k bytes on. Overwrites `masks`. About 1.7 ns
// a tuple packed (AVX-512 with VBMI2), 4 to 6 ns from the byte table, whatever k.
void TuplesOfZeros(VectorPath path, Mask* masks, std::size_t count, int n, int k, Number* out,
                   const Number* end);

// Whether the tuples of `space` come faster from masks than from the table on `path`, as
// measured, where the table writes them in `runs` runs (at least one) and reads its pattern from
// memory or not. Never where k = n.
bool TuplesFasterFromMasks(const Space& space, VectorPath path, Rank runs, bool pattern_in_memory);

// Where a tuple writer's tuples come from: the faster way for the space and path (Chosen), or,
// for the tests, the table or masks (where k < n: k = n takes the table), or the table with its
// tails not packed, as on processors without byte permutes.
enum class TupleSource { Chosen, Table, Masks, UnpackedTable };

// The table of a space's tuple tails; private to the writers.
class TupleTails;

// The patterns of the writers that read them from memory: the prefix bytes for every record
// byte, zero for the tails, over the fewest bytes that hold whole records and whole 64-byte blocks
// (up to 64 records), and a block more.
struct TuplePatterns {
  static constexpr std::size_t PatternBytes = 64 * Space::MaxN + 64;

  std::array<std::array<Number, Space::MaxN>, 2> built{};  // the prefix each pattern holds
  alignas(64) std::array<std::array<Number, PatternBytes>, 2> patterns{};
};

// Where a tuple writer stands: the run it writes, and the next run's prefix (and where the
// pattern is read from memory, its pattern), made while this run is written. What was stored
// right before it is read would wait for every store before it, the list's too, to reach the
// cache.
struct TuplePosition {
  Rank offset = 0;  // the next record's place in its run
  // Where the runs are the levels': the prefix's numbers (prefixes[0]), and the rest of the run,
  // bytes of the levels' table.
  int high = 0;
  std::size_t from = 0, to = 0;
  int current = 0;     // the prefix and pattern of the run being written, 0 or 1
  bool ahead = false;  // whether the other one is the next run's
  std::array<std::array<Number, Space::MaxN>, 2> prefixes{};
  // Only where the pattern is read from memory: elsewhere a part's writer zeroed 8 KB it never
  // read, about half of its set-up.
  std::unique_ptr<TuplePatterns> memory;
};

// Writes the tuples of one space in lexicographic order from a given rank on. The last min(k, 3)
// numbers of each record, or more where their table stays small, come from a table of records
// with the prefix bytes zero, in lexicographic order; the first numbers, the prefix, stay the
// same through a run of that table, and are ORed in from a pattern of the prefix repeated.
// From nine numbers on, where the pattern stays in registers, the runs are the levels' (tables
// of longer tails above a bound, TupleTails), about ten times as long. Where most numbers are in
// the prefix and its pattern is read from memory, the runs are short, and the tuples come from
// masks.
class TupleWriter {
 public:
  // At rank 0; builds the space's table or shares one built before, where the tuples come from
  // it. Throws std::invalid_argument where the processor cannot run `path`.
  TupleWriter(const Space& space, VectorPath path, TupleSource source = TupleSource::Chosen);
  // At `rank`, sharing `writer`'s tables without owning them: for a part of a fill, which
  // `writer` outlives. Where threads start their parts at once, a copy read `writer`'s position
  // (8 KB) from another core's cache and counted a reference on a shared line: 0.2-0.6 us a part.
  TupleWriter(const TupleWriter& writer, Rank rank);

  void Seek(Rank rank);
  // Writes the next out.size() / k tuples, which the space must hold, and moves past them;
  // out.size() is a multiple of k. Stores nothing outside `out`.
  void Write(std::span<Number> out);

  // The index of the table's run that holds `rank` (0 where the tuples come from masks, whose
  // runs' set-ups do not count).
  Rank RunIndex(Rank rank) const;
  // The runs the writer sets up for each of those, on average (fewer where the levels merge
  // them).
  double RunShare() const;
  // Whether the tuples come from masks.
  bool FromMasks() const { return masks_.has_value(); }

 private:
  bool PatternInMemory() const;
  bool Levels() const;

  int n_, k_;
  int high_;  // the numbers of the prefix, TupleTails::High
  VectorPath path_;
  bool packed_ = true;  // whether the packed tails are written where they are built
  std::shared_ptr<const TupleTails> owned_;  // empty where the tables are borrowed
  const TupleTails* tails_ = nullptr;        // null where the tuples come from masks
  TuplePosition at_;
  std::optional<TuplesFromMasks> masks_;  // where the tuples come from masks
};

}  // namespace combobench::combinations::detail
