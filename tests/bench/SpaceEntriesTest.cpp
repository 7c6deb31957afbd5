/*
 * Tests the benchmark rows built for spaces of k numbers out of n, working up from their
 * foundations. The reference lists are first held against each other and against the binomial
 * count, and the digest against a plain definition kept here; later tests take their expected
 * values from these. Then come the decisions on memory, which settle which spaces keep whole lists
 * and which are left with rank rows and a partial visit. The remaining tests build entries with
 * SpaceEntries, run them through Check, and at the end plant faults in the library's calls and run
 * the whole suite on them. Rows are looked up by name, so the names are part of what is tested.
 */
#include "combobench/bench/SpaceEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ListedEntries.h"
#include "ParsedOptions.h"
#include "combobench/bench/Check.h"
#include "combobench/bench/Suite.h"
#include "support/Binomial.h"
#include "support/Regex.h"

namespace combobench::bench {
namespace {

using testing::Parsed;

using combinations::Mask;
using combinations::Number;
using combinations::Rank;
using combinations::Space;
using support::Binomial;
using support::ContainsRegex;
using ::testing::HasSubstr;

// Stands in for the benchmark filter where a test wants the rows of all its spaces; SpaceEntries
// asks it about names before it builds.
const auto Every = [](const std::string&) { return true; };

TEST(SpaceReferences, TheTwoOdometersAgreeWithEachOtherAndWithPascal) {
  // A SpaceSize gives n first, then k, while names read the other way round: {12, 5} is 5of12. The
  // sizes take in the edges: k of 1, k equal to n, which leaves one combination, and n of 64,
  // where the largest number needs the top bit of a mask.
  for (const SpaceSize space : {SpaceSize{1, 1},
                                {5, 1},
                                {5, 2},
                                {6, 3},
                                {7, 6},
                                {7, 7},
                                {12, 5},
                                {20, 10},
                                {64, 1},
                                {64, 2},
                                {64, 63},
                                {64, 64}}) {
    const auto tuples = ReferenceTuples(space);
    const auto masks = ReferenceMasks(space);
    const auto k = static_cast<std::size_t>(space.k);
    // The sizes are asserted, not expected, because the loops below index both lists by them. The
    // tuples lie flat, k numbers to a combination, so their list is k times as long as that of the
    // masks.
    ASSERT_EQ(masks.size(), Binomial(space.n, space.k)) << SpaceName(space);
    ASSERT_EQ(tuples.size(), masks.size() * k) << SpaceName(space);
    std::vector<Mask> of_tuples;
    for (std::size_t at = 0; at < tuples.size(); at += k) {
      Mask mask = 0;
      for (std::size_t i = 0; i < k; ++i) {
        // The range has to be checked before the number is used as a shift: a 0 would shift by far
        // more than the width of a mask, which is undefined.
        ASSERT_TRUE(tuples[at + i] >= 1 && tuples[at + i] <= space.n) << SpaceName(space);
        if (i > 0) {
          // Strictly ascending numbers are also distinct, so the mask built from them has exactly
          // k bits, none of them set twice.
          ASSERT_LT(tuples[at + i - 1], tuples[at + i]) << SpaceName(space);
        }
        // Number v becomes bit v - 1: the tuple 1, 2, 4 gives 1 + 2 + 8 = 11, and the number 64
        // gives bit 63.
        mask |= Mask{1} << (tuples[at + i] - 1);
      }
      of_tuples.push_back(mask);
    }
    for (std::size_t i = 1; i < masks.size(); ++i) {
      // Each list is strictly ascending in an order of its own, which also rules out duplicates.
      // Masks ascend as integers, tuples lexicographically.
      ASSERT_LT(masks[i - 1], masks[i]) << SpaceName(space) << " at " << i;
      ASSERT_TRUE(std::lexicographical_compare(tuples.begin() + (i - 1) * k, tuples.begin() + i * k,
                                               tuples.begin() + i * k,
                                               tuples.begin() + (i + 1) * k))
          << SpaceName(space) << " at " << i;
    }
    // The two orders differ, so the converted tuples are sorted before they are compared. For 2 of
    // 5 the tuples begin 12, 13, 14, which are the masks 3, 5, 9, while the mask list begins 3, 5,
    // 6, its third being the tuple 23.
    std::sort(of_tuples.begin(), of_tuples.end());
    EXPECT_EQ(of_tuples, masks) << SpaceName(space);
  }
}

// The digest's definition, spelled out word by word: the sum, the sum weighted by place, bytes.
std::array<std::uint64_t, 3> PlainDigest(std::span<const std::byte> bytes) {
  // Both sums are unsigned and wrap modulo 2^64, which is part of the definition and not an error.
  std::uint64_t sum = 0, weighted = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    // A word is read with its first byte lowest, whatever the machine's byte order, and the bytes
    // missing from a partial last word count as zeros.
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8 && at + i < bytes.size(); ++i)
      word |= std::uint64_t(bytes[at + i]) << (8 * i);
    sum += word;
    // Places count from 1, so that the first word has weight too. Nine bytes, a 1, seven zeros and
    // a 2, make the words 1 and 2: the sum is 3, the weighted sum 1 * 1 + 2 * 2 = 5.
    weighted += (at / 8 + 1) * word;
  }
  // The length tells apart streams that differ only in zero bytes at their end, which leave both
  // sums alone.
  return {sum, weighted, bytes.size()};
}

TEST(Digest, EveryPathSumsEveryWordAndItsPlaceWhateverTheBlocks) {
  // Long enough for several turns of the widest path's loop, and a partial word at the end.
  std::vector<std::byte> stream(3001);
  // A fixed start makes the stream the same on each run. It must not be zero, since the shifts and
  // XORs below would then yield nothing but zeros.
  std::uint64_t state = 88172645463325252u;
  for (std::byte& b : stream) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    b = std::byte(state >> 56);
  }
  // Feeds the bytes in blocks of the given size, the last one shorter if need be. A block that is
  // no multiple of 8 ends inside a word, so the digest has to carry the partial word into the next
  // Add for the result not to depend on the blocks.
  const auto digest = [](VectorPath path, std::span<const std::byte> bytes, std::size_t block) {
    Digest d(path);
    for (std::size_t at = 0; at < bytes.size(); at += block)
      d.Add(bytes.subspan(at, std::min(block, bytes.size() - at)));
    EXPECT_EQ(d.Bytes(), bytes.size());
    return d.Result();
  };
  const auto whole = PlainDigest(stream);
  // Ascending masks, whose neighbours share most of their bits: the first two swapped (which a
  // sum of each word XORed with its place misses), and two blocks.
  const std::vector<Mask> masks = ReferenceMasks({20, 6});
  std::vector<Mask> first_two = masks, blocks = masks;
  // These are 63 and 95. XORed with their places they sum to 62 + 93 = 155, and swapped to 94 + 61
  // = 155 again; weighted by place they give 63 + 190 = 253 against 95 + 126 = 221.
  std::swap(first_two[0], first_two[1]);
  // Each range is 2048 masks of 8 bytes, 16,384 in all, which is the block size used for them
  // below. The swap therefore exchanges two whole Adds, which a digest that restarted its places
  // with each block would not notice.
  std::swap_ranges(blocks.begin() + 2048, blocks.begin() + 4096, blocks.begin() + 4096);
  for (VectorPath path : SupportedPaths()) {
    for (std::size_t block : {1, 3, 7, 8, 9, 64, 127, 128, 333, 3001})
      EXPECT_EQ(digest(path, stream, block), whole) << Name(path) << ", blocks of " << block;
    // Every length around the vectors' and the loops' widths, from the start and off it.
    for (std::size_t size = 0; size <= 300; ++size)
      for (std::size_t from : {0, 5}) {
        // Starting at byte 5 puts the words off their natural alignment. All these sizes are below
        // the block size of 1000, so a part goes in with a single Add, and an empty one with none
        // at all, which must give three zeros.
        const auto part = std::span(stream).subspan(from, size);
        EXPECT_EQ(digest(path, part, 1000), PlainDigest(part))
            << Name(path) << ", " << size << " bytes from " << from;
      }
    auto changed = stream;
    // 3001 bytes are 375 whole words and one byte, so this byte is alone in the partial word at
    // the end.
    changed[3000] ^= std::byte{1};
    EXPECT_NE(digest(path, changed, 7), whole) << Name(path) << ": the last byte";
    changed = stream;
    changed[1500] ^= std::byte{0x80};
    EXPECT_NE(digest(path, changed, 3001), whole) << Name(path) << ": a byte in the middle";
    // Swapping whole words leaves the plain sum as it was, so only the weighted sum can tell. The
    // word at byte 64 changes places with the next one, with one 64 bytes on and with one 1024
    // bytes on, distances at which a wide loop could give two words the same weight.
    for (std::size_t other : {72, 128, 1088}) {
      changed = stream;
      std::swap_ranges(changed.begin() + 64, changed.begin() + 72, changed.begin() + other);
      EXPECT_NE(digest(path, changed, 7), whole) << Name(path) << ": words swapped, " << other;
    }
    // Eight bytes fewer, so the stream still ends in a partial word of one byte.
    EXPECT_NE(digest(path, std::span(stream).first(2993), 7), whole) << Name(path) << ": short";
    const auto listed = digest(path, std::as_bytes(std::span(masks)), 16384);
    EXPECT_NE(digest(path, std::as_bytes(std::span(first_two)), 16384), listed) << Name(path);
    EXPECT_NE(digest(path, std::as_bytes(std::span(blocks)), 16384), listed) << Name(path);
  }
}

TEST(Digest, APathTheProcessorCannotRunIsRefused) {
  // The constructor itself must throw, before there is a digest that could be given any bytes.
  EXPECT_THROW(Digest(static_cast<VectorPath>(3)), std::invalid_argument);
}

TEST(SpaceMemoryProblem, SaysWhatTheSpacesNeedAndWhatThereIs) {
  // 6 of 49: 13,983,816 combinations of 8 + 6 bytes, each list and its reference.
  EXPECT_EQ(SpaceBytes({{49, 6}}), 13'983'816ull * 28);
  // The space needs 391,546,848 bytes, which is less than there is, and an empty string means no
  // problem.
  EXPECT_EQ(SpaceMemoryProblem({{49, 6}}, 400'000'000), "");
  // Where the available memory is unknown, no problem is reported.
  EXPECT_EQ(SpaceMemoryProblem({{49, 6}}, std::nullopt), "");
  // 5 of 52 adds 2,598,960 combinations of 8 + 5 bytes, twice over, or 67,572,960 bytes. The total
  // is 459,119,808, and the message counts a MB as a million bytes.
  EXPECT_EQ(SpaceMemoryProblem({{49, 6}, {52, 5}}, 300'000'000),
            "the lists of 6 of 49 and 5 of 52 and their references need 459 MB of memory, and "
            "300 MB is available.");
  // 32 of 64 has about 1.8 * 10^18 combinations, which 64 bits still hold, but at 80 bytes each
  // the total does not fit. The message has to say so instead of giving a wrapped figure that
  // might look small enough.
  EXPECT_EQ(SpaceMemoryProblem({{10, 3}, {64, 32}, {49, 6}}, 1'000'000'000),
            "the lists of 3 of 10, 32 of 64 and 6 of 49 and their references need more bytes "
            "than 64 bits count, and 1000 MB is available.");
}

TEST(FitSpaces, TheSpacesWhoseListsDoNotFitLoseThemAndThatIsSaid) {
  const auto every = [](const std::string&) { return true; };
  // With the available memory unknown, even 32 of 64 is left its lists.
  EXPECT_TRUE(FitSpaces({{49, 6}, {64, 32}}, every, std::nullopt).listless.empty());
  // Just enough: both spaces together need 459,119,808 bytes.
  const SpaceFit all = FitSpaces({{49, 6}, {52, 5}}, every, 460'000'000);
  EXPECT_TRUE(all.listless.empty());
  EXPECT_EQ(all.notice, "");
  // A space the filter leaves out is not built, and takes nothing from the others.
  const SpaceFit filtered = FitSpaces(
      {{64, 6}, {49, 6}}, [](const std::string& name) { return name.find("6of49/") != name.npos; },
      400'000'000);
  EXPECT_TRUE(filtered.listless.empty()) << filtered.notice;
  // 3 of 10 and 6 of 49 take 391,549,488 bytes; 5 of 52 would take 67,572,960 more.
  const SpaceFit fit = FitSpaces({{10, 3}, {64, 32}, {49, 6}, {52, 5}}, every, 450'000'000);
  // Being too large does not make 32 of 64 use up anything, so 6 of 49 after it still gets its
  // lists. That leaves 450,000,000 - 391,549,488 = 58,450,512 bytes, too few for 5 of 52. The 58
  // MB in the notice is this remainder, not what there was at the start.
  EXPECT_EQ(fit.listless, (std::vector<SpaceSize>{{64, 32}, {52, 5}}));
  EXPECT_EQ(fit.notice,
            "the fill rows of 32 of 64 and 5 of 52 are left out and their visits pass at most "
            "67108864 ranks from the middle: the lists of 32 of 64 and 5 of 52 and their "
            "references need more bytes than 64 bits count, and 58 MB is available.");
}

// The reference points into `entries`, so the vector must outlive it.
const SuiteEntry& Named(const std::vector<SuiteEntry>& entries, const std::string& name) {
  for (const SuiteEntry& entry : entries)
    if (entry.name == name) return entry;
  // A missing name throws, which lets the tests ask whether a row exists with EXPECT_NO_THROW and
  // keeps a misspelt name from passing unnoticed.
  throw std::invalid_argument("no entry " + name);
}

// What the rows are called, spelled apart from the suite's own table.
const char* const RowNames[] = {
    "masks%/Fill",   "masks%/FillAll", "masks%/Visit",   "tuples%/Fill",      "tuples%/FillAll",
    "tuples%/Visit", "ranks%/MaskAt",  "ranks%/TupleAt", "ranks%/RankOfMask", "ranks%/RankOfTuple"};

TEST(SpaceEntries, EveryRowOfEverySpaceIsRightBetweenItsGuardsAndEachSizeHasItsYardsticks) {
  // 8 of 9: the tuples as long as the masks, so that their sizes share yardsticks.
  const std::vector<SpaceSize> spaces = {{1, 1}, {9, 8}, {12, 5}, {64, 2}, {30, 4}};
  // No spaces are named as listless here, so these entries have their whole lists.
  const std::vector<SuiteEntry> entries = SpaceEntries(spaces, Every);
  std::set<std::string> names;
  for (const SuiteEntry& entry : entries) {
    // Two lists of equal length, as those of 8 of 9 are, would give a repeated name here if each
    // brought yardsticks of its own.
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
    EXPECT_EQ(Check(entry), "") << entry.name;
    EXPECT_EQ(entry.before.size(), ListGuardBytes) << entry.name;
    EXPECT_EQ(entry.after.size(), ListGuardBytes) << entry.name;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry.output.data()) % 64, 0u) << entry.name;
  }
  for (const SpaceSize space : spaces) {
    const auto count = static_cast<std::int64_t>(Binomial(space.n, space.k));
    for (const char* row : RowNames) {
      const SuiteEntry& entry = Named(entries, SpaceRowName(row, space));
      const bool ranks = entry.name.starts_with("ranks");
      // Rank rows take at most 4096 combinations: 5 of 12 has only 792 and uses them all, while 4
      // of 30 has 27,405 and is cut to 4096. The other rows go through the whole space.
      EXPECT_EQ(entry.combinations, ranks ? std::min<std::int64_t>(count, 4096) : count)
          << entry.name;
      EXPECT_EQ(entry.calls, ranks) << entry.name;
      EXPECT_EQ(HeldAgainst(entry, Yardstick::Memset), !ranks) << entry.name;
      for (const YardstickRow& yardstick : Yardsticks()) {
        // Rank rows are not held against memory yardsticks, so there need not be any of their
        // size.
        if (ranks) continue;
        // A yardstick is named by its kind and its size in bytes. For 5 of 12 the masks need those
        // of 792 * 8 = 6336 bytes and the tuples those of 792 * 5 = 3960.
        EXPECT_NO_THROW(
            Named(entries, std::string(yardstick.name) + "/" + std::to_string(entry.bytes)))
            << entry.name;
      }
    }
    EXPECT_EQ(Named(entries, "masks" + SpaceName(space) + "/FillAll").threads,
              combinations::ParallelFiller().Threads());
  }
  // Ten rows to a space, and three yardsticks to each distinct size. Five spaces have ten lists,
  // but the masks and tuples of 8 of 9 both take 72 bytes, which leaves nine sizes: 50 + 27 = 77
  // entries.
  EXPECT_EQ(entries.size(), spaces.size() * 10 + 3 * 9) << "one yardstick per size and kind";
}

TEST(SpaceEntries, OnlyTheSpacesTheFilterTakesAreBuilt) {
  // The lists of 32 of 64 could not be held in any memory, so SpaceEntries has to consult the
  // filter before it allocates for a space.
  const auto entries = SpaceEntries({{10, 3}, {64, 32}}, [](const std::string& name) {
    return name.find("3of10/") != std::string::npos;
  });
  EXPECT_NO_THROW(Named(entries, "masks3of10/Fill"));
  for (const SuiteEntry& entry : entries)
    EXPECT_THAT(entry.name, ::testing::Not(HasSubstr("of64")));
}

// 10 of 20 with and without its lists: the plain unranks and the odometers started from them
// agree with the whole lists; 32 of 64 could never have them.
TEST(SpaceEntries, ASpaceWithoutListsHasItsRanksAndAVisitOfItsMiddleChecked) {
  const SpaceSize small{20, 10}, large{64, 32};
  const auto listed = SpaceEntries({small}, Every);
  // The same space as above, now declared listless beside one that has to be, with visits limited
  // to 1001 ranks.
  const auto listless = SpaceEntries({small, large}, Every, Library(), {small, large}, 1001);
  std::set<std::string> names;
  for (const SuiteEntry& entry : listless) {
    names.insert(entry.name);
    EXPECT_EQ(Check(entry), "") << entry.name;
    // Yardsticks are there for the sizes of whole lists, so without lists none may be built.
    EXPECT_FALSE(entry.Baseline()) << entry.name;
  }
  std::set<std::string> expected;
  for (const SpaceSize space : {small, large})
    for (const char* row : RowNames)
      if (std::string(row).find("/Fill") == std::string::npos)
        expected.insert(SpaceRowName(row, space));
  EXPECT_EQ(names, expected);
  for (const char* row :
       {"ranks%/MaskAt", "ranks%/TupleAt", "ranks%/RankOfMask", "ranks%/RankOfTuple"}) {
    const SuiteEntry& with = Named(listed, SpaceRowName(row, small));
    const SuiteEntry& without = Named(listless, SpaceRowName(row, small));
    // Equal expected bytes mean that both ways of building choose the same ranks in the same
    // order, and that the plain unranks agree with the lists on each of them.
    EXPECT_TRUE(std::ranges::equal(with.expected, without.expected)) << with.name;
    EXPECT_EQ(Named(listless, SpaceRowName(row, large)).combinations, 4096) << row;
  }
  // The middle 1001 of 184,756 ranks.
  const combinations::Range range = ListlessVisitRange(small, 1001);
  // (184,756 - 1001) / 2 is 91,877.5, rounded down.
  EXPECT_EQ(range.first, 91877u);
  EXPECT_EQ(range.count, 1001u);
  // A limit above the number of ranks gives the whole space, starting at 0, and not a range that
  // reaches outside it.
  EXPECT_EQ(ListlessVisitRange(small, 1'000'000).first, 0u);
  EXPECT_EQ(ListlessVisitRange(small, 1'000'000).count, 184756u);
  const auto masks = ReferenceMasks(small);
  const auto tuples = ReferenceTuples(small);
  // The visit's expected digest is worked out again from the whole lists. The tuples are flat, so
  // rank r begins at number 10 * r, and 1001 tuples are 10,010 numbers.
  const auto masks_digest = PlainDigest(std::as_bytes(std::span(masks).subspan(range.first, 1001)));
  const auto tuples_digest =
      PlainDigest(std::as_bytes(std::span(tuples).subspan(range.first * 10, 10010)));
  const SuiteEntry& masks_visit = Named(listless, "masks10of20/Visit");
  const SuiteEntry& tuples_visit = Named(listless, "tuples10of20/Visit");
  // A visit keeps no list, so what its entry expects is the three words of the digest, compared
  // here as raw bytes.
  EXPECT_TRUE(std::ranges::equal(masks_visit.expected, std::as_bytes(std::span(masks_digest))));
  EXPECT_TRUE(std::ranges::equal(tuples_visit.expected, std::as_bytes(std::span(tuples_digest))));
  EXPECT_EQ(masks_visit.combinations, 1001);
  // The bytes of a visit are those it passes over, 8 to a mask and 1 to each number of a tuple,
  // not the size of what it leaves behind.
  EXPECT_EQ(masks_visit.bytes, 1001u * 8);
  EXPECT_EQ(tuples_visit.bytes, 1001u * 10);
  EXPECT_EQ(Named(listless, "tuples32of64/Visit").combinations, 1001);
  // Filtered by the rows it has: its fill rows select nothing.
  EXPECT_TRUE(SpaceEntries({large}, [](const std::string& name) { return name.ends_with("/Fill"); },
                           Library(), {large})
                  .empty());
}

// What --benchmark_list_tests shows: the entries a run builds, with none of their lists; those of
// 20 of 40 would take 4.2 TB.
TEST(SpaceEntries, BuiltForListingTheyAreTheRunsEntriesWithoutLists) {
  const std::vector<SpaceSize> spaces = {{9, 8}, {12, 5}, {20, 10}};
  const auto filter = [](const std::string& name) { return !name.starts_with("tuples12"); };
  testing::ExpectListedAlike(
      SpaceEntries(spaces, filter, Library(), {{20, 10}}, 1001, Build::NamesOnly),
      SpaceEntries(spaces, filter, Library(), {{20, 10}}, 1001));
  // No list is allocated, yet the sizes must be the real ones, since yardsticks are named by them.
  // 20 of 40 has 137,846,528,820 combinations, so its masks take 1,102,772,230,560 bytes, far
  // beyond what 32 bits hold.
  const auto huge = SpaceEntries({{40, 20}}, Every, Library(), {}, 1001, Build::NamesOnly);
  EXPECT_EQ(Named(huge, "tuples20of40/FillAll").bytes, Binomial(40, 20) * 20);
  EXPECT_NO_THROW(Named(huge, "store_all/" + std::to_string(Binomial(40, 20) * 8)));
}

// A path no processor runs: every fill and visit built on it refuses, so each is built on the
// path it is given, not on the library's own.
TEST(SpaceEntries, TheLibrarysFillsAndVisitsRunOnThePathTheyAreGiven) {
  const Space space(12, 5);
  // Both lists have the full size of the space, so that in the refusals below the path is the only
  // thing a call can object to.
  std::vector<Mask> masks(space.Count());
  std::vector<Number> tuples(space.Count() * 5);
  LibraryCalls::Filler filler(2);
  for (VectorPath path : SupportedPaths()) {
    const LibraryCalls library = Library(path);
    EXPECT_EQ(library.path, path);
    for (const SuiteEntry& entry : SpaceEntries({{12, 5}}, Every, library))
      EXPECT_EQ(Check(entry), "") << Name(path) << " " << entry.name;
  }
  const auto nowhere = static_cast<VectorPath>(3);
  // Asking for the calls on such a path does not throw; the refusal comes when one of them is
  // made.
  const LibraryCalls library = Library(nowhere);
  EXPECT_EQ(library.path, nowhere);
  // Made on the default path, because a digest on the refused one could not be constructed.
  Digest digest;
  EXPECT_THROW(library.fill_masks(space, masks), std::invalid_argument);
  EXPECT_THROW(library.fill_tuples(space, tuples), std::invalid_argument);
  EXPECT_THROW(library.fill_masks_all(filler, space, masks), std::invalid_argument);
  EXPECT_THROW(library.fill_tuples_all(filler, space, tuples), std::invalid_argument);
  EXPECT_THROW(library.visit_masks(space, space.All(), digest, masks), std::invalid_argument);
  EXPECT_THROW(library.visit_tuples(space, space.All(), digest, tuples), std::invalid_argument);
  // The visits must refuse before they feed the digest anything, not halfway through.
  EXPECT_EQ(digest.Bytes(), 0u);
}

// One wrong number in what the library hands back, planted in each of its calls in turn: the
// row that made the call is an ERROR and the run fails; the space's other rows are measured.
TEST(SpaceEntries, AWrongLibraryResultIsAnErrorRowAndTheRunFails) {
  // The entry in the middle: index 396 of 792 and 2048 of 4096. XOR with 1 changes any value, so
  // exactly one entry is wrong.
  const auto flip_mask = [](std::span<Mask> masks) { masks[masks.size() / 2] ^= 1; };
  // The last number belongs to the last tuple, so the faulty entry is 791 of 792, or 4095 of 4096.
  // Errors count whole combinations, not single numbers.
  const auto flip_number = [](std::span<Number> numbers) { numbers.back() ^= 1; };
  // A third of the way in, index 1365 of 4096, away from the middle and the end that the other two
  // use.
  const auto flip_rank = [](std::span<Rank> ranks) { ranks[ranks.size() / 3] += 1; };
  const struct {
    const char* row;
    std::function<void(LibraryCalls&)> plant;
    const char* error;
    // The same at 32 of 64 without lists, 1000 ranks visited; none for a fill.
    const char* listless_error;
  } cases[] = {
      {"masks%/Fill",
       [&](LibraryCalls& l) {
         // `real` is a copy of the library's call, taken before the member is replaced. Were the
         // member called through `l` instead, the wrapper would call itself without end. The other
         // faults are planted in the same way.
         l.fill_masks = [&, real = l.fill_masks](auto& space, std::span<Mask> out) {
           real(space, out);
           flip_mask(out);
         };
       },
       "wrong output: 1 of 792 entries differ from the reference, the first at index 396", nullptr},
      {"masks%/FillAll",
       [&](LibraryCalls& l) {
         l.fill_masks_all = [&, real = l.fill_masks_all](auto& filler, auto& space,
                                                         std::span<Mask> out) {
           real(filler, space, out);
           flip_mask(out);
         };
       },
       "wrong output: 1 of 792 entries differ", nullptr},
      {"masks%/Visit",
       [](LibraryCalls& l) {
         // The count comes out right and the guards stay whole, so only the digest, which lacks
         // the first mask, can give this one away.
         l.visit_masks = [real = l.visit_masks](auto& space, auto range, Digest& digest,
                                                auto blocks) {
           // A visit that starts one rank late and says it passed them all.
           return real(space, LibraryCalls::Range{range.first + 1, range.count - 1}, digest,
                       blocks) +
                  1;
         };
       },
       "wrong output: its result differs from the reference's",
       "wrong output: its result differs from the reference's"},
      {"masks%/Visit",
       [](LibraryCalls& l) {
         l.visit_masks = [real = l.visit_masks](auto& space, auto range, Digest& digest,
                                                std::span<Mask> blocks) {
           // Right, but for a mask stored just past its blocks, into their guard.
           const Rank passed = real(space, range, digest, blocks);
           // One mask past the end of the span, 8 bytes into the guard that follows the blocks.
           // Count and digest are both right, so this row fails only if the guards of a visit are
           // checked as well.
           blocks.data()[blocks.size()] = 1;
           return passed;
         };
       },
       "wrong output: writes past the end of its list, as far as 8 bytes after it",
       "wrong output: writes past the end of its list, as far as 8 bytes after it"},
      {"tuples%/Fill",
       [&](LibraryCalls& l) {
         l.fill_tuples = [&, real = l.fill_tuples](auto& space, std::span<Number> out) {
           real(space, out);
           flip_number(out);
         };
       },
       "wrong output: 1 of 792 entries differ from the reference, the first at index 791", nullptr},
      {"tuples%/FillAll",
       [&](LibraryCalls& l) {
         l.fill_tuples_all = [&, real = l.fill_tuples_all](auto& filler, auto& space,
                                                           std::span<Number> out) {
           real(filler, space, out);
           flip_number(out);
         };
       },
       "wrong output: 1 of 792 entries differ", nullptr},
      {"tuples%/Visit",
       [](LibraryCalls& l) {
         l.visit_tuples = [real = l.visit_tuples](auto& space, auto range, Digest& digest,
                                                  auto blocks) {
           // The reverse of the late start above: the digest is right and the count one short, 791
           // for 792 or 999 for 1000.
           return real(space, range, digest, blocks) - 1;
         };
       },
       "wrong output: reported 791 combinations, not 792",
       "wrong output: reported 999 combinations, not 1000"},
      {"ranks%/MaskAt",
       [&](LibraryCalls& l) {
         l.masks_at = [&, real = l.masks_at](auto& space, auto ranks, std::span<Mask> out) {
           real(space, ranks, out);
           flip_mask(out);
         };
       },
       "wrong output: 1 of 792 entries differ",
       "wrong output: 1 of 4096 entries differ from the reference, the first at index 2048"},
      {"ranks%/TupleAt",
       [&](LibraryCalls& l) {
         l.tuples_at = [&, real = l.tuples_at](auto& space, auto ranks, std::span<Number> out) {
           real(space, ranks, out);
           flip_number(out);
         };
       },
       "wrong output: 1 of 792 entries differ",
       "wrong output: 1 of 4096 entries differ from the reference, the first at index 4095"},
      {"ranks%/RankOfMask",
       [&](LibraryCalls& l) {
         l.rank_of_masks = [&, real = l.rank_of_masks](auto& space, auto masks,
                                                       std::span<Rank> out) {
           real(space, masks, out);
           flip_rank(out);
         };
       },
       "wrong output: 1 of 792 entries differ",
       "wrong output: 1 of 4096 entries differ from the reference, the first at index 1365"},
      {"ranks%/RankOfTuple",
       [&](LibraryCalls& l) {
         l.rank_of_tuples = [&, real = l.rank_of_tuples](auto& space, auto tuples,
                                                         std::span<Rank> out) {
           real(space, tuples, out);
           flip_rank(out);
         };
       },
       "wrong output: 1 of 792 entries differ",
       "wrong output: 1 of 4096 entries differ from the reference, the first at index 1365"},
  };
  // A space with its lists, every row; one without, which keeps its rank and visit rows.
  const struct {
    SpaceSize space;
    bool listed;
  } spaces[] = {{{12, 5}, true}, {{64, 32}, false}};
  for (const auto& [space, listed] : spaces)
    for (const auto& c : cases) {
      const char* error = listed ? c.error : c.listless_error;
      // A space without lists has no fill rows, so there is nothing to plant the fault in.
      if (error == nullptr) continue;
      // Taken anew for each case, so that one fault is planted at a time and those of earlier
      // cases are gone.
      LibraryCalls library = Library();
      c.plant(library);
      const std::string row = SpaceRowName(c.row, space);
      const std::string name = SpaceName(space);
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      // One short repetition is enough, since the fault is there from the first pass. The filter
      // ends in a slash and so takes the rows named after the space, leaving out the yardsticks,
      // which are named by size.
      const int status = RunSuite(
          Parsed({"--benchmark_min_time=0.001", "--benchmark_repetitions=1",
                  "--benchmark_filter=" + name + "/",
                  "--combobench_nk=" + std::to_string(space.n) + ":" + std::to_string(space.k)}),
          [&] {
            // The space is handed over as listless where it is meant to have no lists, and its
            // visits then pass 1000 ranks, the count the errors above are written for. With lists,
            // a visit passes all 792.
            return SpaceEntries({space}, Every, library,
                                listed ? std::vector<SpaceSize>{} : std::vector{space}, 1000);
          });
      // Both captures end before the first expectation, so that a failure is printed and not
      // swallowed by them.
      const std::string output = ::testing::internal::GetCapturedStdout();
      const std::string errors = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(status, 1) << row;
      EXPECT_THAT(output, ContainsRegex(row + " +ERROR: ")) << output;
      EXPECT_THAT(output, HasSubstr("ERROR: " + std::string(error))) << output;
      EXPECT_THAT(errors, HasSubstr("a benchmark failed")) << row;
      // Every other row has its figure; a space without lists has no fill rows.
      for (const char* other : RowNames) {
        const std::string other_row = SpaceRowName(other, space);
        if (other_row == row) continue;
        const bool fill =
            std::string(other).ends_with("/Fill") || std::string(other).ends_with("/FillAll");
        if (!listed && fill) {
          // The space after the name matters: without it, the name of a Fill row would also be
          // found at the start of its FillAll row.
          EXPECT_THAT(output, ::testing::Not(HasSubstr(other_row + " "))) << output;
          continue;
        }
        // A measured row has a number before its name and a figure after it, where a failed one
        // has the word ERROR. One faulty call must not spoil its neighbours, even those that share
        // its space and references.
        EXPECT_THAT(output, ContainsRegex("\n +[0-9]+  " + other_row + " +[0-9]"))
            << row << " planted:\n"
            << output;
      }
    }
}

}  // namespace
}  // namespace combobench::bench
