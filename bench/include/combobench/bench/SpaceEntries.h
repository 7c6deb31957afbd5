#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "combobench/bench/Entry.h"
#include "combobench/bench/Options.h"
#include "combobench/combinations/ParallelFill.h"
#include "combobench/combinations/Space.h"
#include "combobench/common/VectorPath.h"

namespace combobench::bench {

// Reads every byte of a stream passed in blocks into two sums that change where a byte or the
// order of the stream's 8-byte words changes, whatever the blocks' lengths: of its words
// (little-endian, the last one padded with zeros), and of each word times its place (1 for the
// first), modulo 2^64. What a visit's consumer computes, and the check of what it computed:
// cheap enough not to hide the visit's cost.
class Digest {
 public:
  struct Sums {
    std::uint64_t sum, weighted;
  };

  // Sums on `path`, which gives the same sums as every other; throws std::invalid_argument where
  // the processor cannot run it.
  explicit Digest(VectorPath path = BestVectorPath());

  void Add(std::span<const std::byte> block);
  // The sum, the sum weighted by place, and the bytes added.
  std::array<std::uint64_t, 3> Result() const;
  std::uint64_t Bytes() const { return bytes_; }

 private:
  // The sums of `count` words from `words`, the weights counted from 0.
  Sums (*word_sums_)(const std::byte* words, std::size_t count);
  Sums sums_{0, 0};
  std::uint64_t bytes_ = 0, pending_ = 0;
};

// The library's calls that the spaces' rows time, as a table a test can plant a wrong one in.
// Each fill takes the whole space; each visit a range of it, into a digest of every block.
struct LibraryCalls {
  using Mask = combinations::Mask;
  using Number = combinations::Number;
  using Rank = combinations::Rank;
  using Range = combinations::Range;
  using Space = combinations::Space;
  using Filler = combinations::ParallelFiller;
  // The vector path of the fills and visits; the visits' digests and the yardsticks take it
  // too. The ranks have none: they are the library's own calls.
  VectorPath path;
  std::function<void(const Space&, std::span<Mask>)> fill_masks;
  std::function<void(const Space&, std::span<Number>)> fill_tuples;
  std::function<void(Filler&, const Space&, std::span<Mask>)> fill_masks_all;
  std::function<void(Filler&, const Space&, std::span<Number>)> fill_tuples_all;
  // The visits write their blocks into `blocks`, VisitBlockEntries of them, which the suite
  // guards.
  std::function<Rank(const Space&, Range, Digest&, std::span<Mask> blocks)> visit_masks;
  std::function<Rank(const Space&, Range, Digest&, std::span<Number> blocks)> visit_tuples;
  // The unranks in one call for all the ranks (the library's calls for many at once); the ranks
  // one call per mask or per tuple (k bytes each).
  std::function<void(const Space&, std::span<const Rank>, std::span<Mask>)> masks_at;
  std::function<void(const Space&, std::span<const Rank>, std::span<Number>)> tuples_at;
  std::function<void(const Space&, std::span<const Mask>, std::span<Rank>)> rank_of_masks;
  std::function<void(const Space&, std::span<const Number>, std::span<Rank>)> rank_of_tuples;
};
// The calls as the library makes them, the fills and visits on `path` (by default the widest,
// the library's own); each throws std::invalid_argument where the processor cannot run it.
LibraryCalls Library(VectorPath path = BestVectorPath());

// How many ranks the rank and unrank rows call per pass: spread evenly over the space.
inline constexpr std::uint64_t RankSamples = 4096;

// Bytes the rows of `spaces` allocate: each space's lists of masks and tuples and their
// references; saturated at the largest 64-bit value.
std::uint64_t SpaceBytes(const std::vector<SpaceSize>& spaces);
// Why `spaces` cannot be run with `available` bytes of memory, in one sentence; empty where
// they fit or the system said nothing.
std::string SpaceMemoryProblem(const std::vector<SpaceSize>& spaces,
                               std::optional<std::uint64_t> available);

// The spaces whose lists are not built, for want of memory: they keep their rank rows and visit
// a range of ranks, and lose their fill rows.
struct SpaceFit {
  std::vector<SpaceSize> listless;
  // Which fill rows are left out and why, in one sentence; empty where every space fits.
  std::string notice;
};
// Keeps the lists of the spaces in their order while they fit in `available` bytes together,
// counting only the spaces of which the filter `selected` takes a row or a yardstick (the others
// are not built); every space fits where the system said nothing.
SpaceFit FitSpaces(const std::vector<SpaceSize>& spaces,
                   const std::function<bool(const std::string& name)>& selected,
                   std::optional<std::uint64_t> available);

// How many ranks a visit row passes in a space whose lists are not built: 2^26, whatever the
// space's size (milliseconds of masks, a tenth of a second of 32-number tuples).
inline constexpr std::uint64_t ListlessVisitRanks = std::uint64_t{1} << 26;
// The ranks such a row visits: `ranks` of them (all where there are fewer) in the middle.
combinations::Range ListlessVisitRange(SpaceSize space, std::uint64_t ranks = ListlessVisitRanks);

// The name rows of a space carry after their list: "6of49" for k = 6 of n = 49.
std::string SpaceName(SpaceSize space);

// The rows each space has, in the order they are made, '%' standing for its name: the one list
// of their names, read when the rows are made and when a filter decides which spaces to build.
inline constexpr const char* SpaceRows[] = {
    "masks%/Fill",   "masks%/FillAll", "masks%/Visit",   "tuples%/Fill",      "tuples%/FillAll",
    "tuples%/Visit", "ranks%/MaskAt",  "ranks%/TupleAt", "ranks%/RankOfMask", "ranks%/RankOfTuple"};
// A row of `SpaceRows` named for `space`: "masks6of49/Fill".
std::string SpaceRowName(const char* row, SpaceSize space);

// Whether `selected` takes an entry of the space: a row's name, or a yardstick's of the bytes of
// its mask or tuple list. Only such a space is built.
bool SpaceSelected(SpaceSize space, const std::function<bool(const std::string& name)>& selected);

// For each space of which `selected` takes a row's name, k of n:
// - "masks<k>of<n>/Fill", "/FillAll" (ParallelFiller on every usable CPU), "/Visit" (a digest of
//   every byte), the same for "tuples<k>of<n>/", each list checked against a reference built by
//   plain odometers, not the library, between guards; all on `library.path`;
// - each yardstick of the bytes of the mask and of the tuple list, once per size, on that path;
// - "ranks<k>of<n>/MaskAt", "/TupleAt", "/RankOfMask", "/RankOfTuple": RankSamples ranks
//   each (the unranks in one call of MasksAt or TuplesAt, the ranks a call each), checked
//   against the references, held against no yardstick.
// A space also in `listless` has no list: no fill rows and no yardsticks; its visits pass
// ListlessVisitRange(space, visited), its ranks and visits checked against plain unranks and
// odometers over the same ranks.
// Built NamesOnly, the same entries hold no list or reference: a few bytes a space.
// Throws std::runtime_error saying how many megabytes a space needed where memory runs out.
std::vector<SuiteEntry> SpaceEntries(const std::vector<SpaceSize>& spaces,
                                     const std::function<bool(const std::string& name)>& selected,
                                     const LibraryCalls& library = Library(),
                                     const std::vector<SpaceSize>& listless = {},
                                     std::uint64_t visited = ListlessVisitRanks,
                                     Build build = Build::Runnable);

// The references, by means independent of the library: every tuple in lexicographic order
// from an odometer over the numbers, every mask in ascending order from one over the bits.
std::vector<combinations::Number> ReferenceTuples(SpaceSize space);
std::vector<combinations::Mask> ReferenceMasks(SpaceSize space);

}  // namespace combobench::bench
