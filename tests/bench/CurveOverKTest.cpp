/*
 * Checks the cost curve over k from the choice of its sizes to the printed table. CurvePanelPairs
 * picks the n of one panel, CurveOverKPairs joins the panels, FitCurve drops what the memory
 * cannot hold, and CurveOverKEntries turns the pairs into rows with yardsticks of the same byte
 * counts, which RunSuite measures. Expected sizes come from a separate binomial and from numbers
 * written out here, so that an error in the library's own count cannot confirm itself. The last
 * test plants wrong output in the library's calls to show that a run reports it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ListedEntries.h"
#include "ParsedOptions.h"
#include "combobench/bench/Check.h"
#include "combobench/bench/Curve.h"
#include "combobench/bench/Suite.h"
#include "support/Binomial.h"
#include "support/Regex.h"

namespace combobench::bench {
namespace {

using testing::Parsed;

using combinations::Mask;
using combinations::Number;
using support::ContainsRegex;
using ::testing::HasSubstr;

// The filter that takes every name, for tests in which filtering plays no part.
const auto Every = [](const std::string&) { return true; };

// Bytes of the C(n, k) masks of a pair, apart from the library's count.
std::uint64_t MaskBytes(int n, int k) { return support::Binomial(n, k) * 8; }

std::vector<int> Ns(const std::vector<SpaceSize>& pairs) {
  std::vector<int> ns;
  for (const SpaceSize& pair : pairs) ns.push_back(pair.n);
  return ns;
}

// The panels' n, worked out by hand from the counts: nearest by ratio to 64 KB x 4^i.
TEST(CurvePanelPairs, EachPanelSpansItsRangeFromTheExactCounts) {
  // For k = 3 the panel starts at n = 38 with C(38, 3) x 8 = 67,488 bytes, as 37 gives only
  // 62,160. The next target, 256,000, is nearest to n = 59 with 260,072, and 64 ends the panel
  // with 333,312 because a mask has no more bits.
  const struct {
    int k;
    std::uint64_t low, high;
    std::vector<int> ns;
  } cases[] = {
      {3, CurveLowBytes, CurveHighBytes, {38, 59, 64}},
      {4, CurveLowBytes, CurveHighBytes, {23, 31, 43, 61, 64}},
      {6, CurveLowBytes, CurveHighBytes, {16, 19, 24, 29, 36, 45, 56, 64}},
      {8, CurveLowBytes, CurveHighBytes, {16, 17, 20, 23, 27, 31, 36, 42}},
      {HalfOfN, CurveLowBytes, CurveHighBytes, {16, 18, 20, 22, 24, 26, 28}},
      // 224 to 7392 bytes in range; 400 between 224 and 672, nearer 672 by ratio.
      {6, 100, 10'000, {8, 9, 10, 12}},
      {2, CurveLowBytes, CurveHighBytes, {}},
      {1, 8, 8, {1}},
  };
  for (const auto& c : cases) {
    const std::vector<SpaceSize> pairs = CurvePanelPairs(c.k, c.low, c.high);
    EXPECT_EQ(Ns(pairs), c.ns) << "k = " << c.k;
    for (const SpaceSize& pair : pairs) {
      EXPECT_EQ(pair.k, c.k == HalfOfN ? pair.n / 2 : c.k);
      const std::uint64_t bytes = MaskBytes(pair.n, pair.k);
      EXPECT_TRUE(bytes >= c.low && bytes <= c.high) << SpaceName(pair) << ": " << bytes;
    }
    // The panel of k = 2 is empty, and front() and back() need at least one pair.
    if (pairs.empty()) continue;
    // The ends of the range: the pair before the first and after the last lie outside it.
    const int step = c.k == HalfOfN ? 2 : 1;
    // In the n/2 panel k changes along with n, so the neighbour of 8 of 16 is 7 of 14: 27,456
    // bytes, below the range, against 102,960.
    const auto k_of = [&](int n) { return c.k == HalfOfN ? n / 2 : c.k; };
    const int first = pairs.front().n, last = pairs.back().n;
    EXPECT_LT(MaskBytes(first - step, k_of(first - step)), c.low) << "k = " << c.k;
    // Past 64 there is no neighbour to compare, since the elements no longer fit a 64-bit mask;
    // such a panel may end below the upper bound.
    if (last + step <= 64) {
      EXPECT_GT(MaskBytes(last + step, k_of(last + step)), c.high) << "k = " << c.k;
    }
  }
}

TEST(CurvePanelPairs, ThePanelsShareAPairOnceAndAKWithoutListsInRangeIsSaidSo) {
  const std::vector<SpaceSize> pairs = CurveOverKPairs({8, HalfOfN});
  EXPECT_EQ(std::count(pairs.begin(), pairs.end(), SpaceSize{16, 8}), 1);
  // Eight pairs for k = 8 and seven for n/2, less 8 of 16, which belongs to both. The shared pair
  // keeps its place in the first panel, so index 8 holds 9 of 18.
  EXPECT_EQ(pairs.size(), 8u + 7u - 1u);
  EXPECT_EQ(pairs.front(), (SpaceSize{16, 8}));
  EXPECT_EQ(pairs[8], (SpaceSize{18, 9})) << "the second panel after the first";
  EXPECT_EQ(CurvePanelProblem(6), "");
  EXPECT_EQ(CurvePanelProblem(HalfOfN), "");
  EXPECT_EQ(CurvePanelProblem(2),
            "asks for k = 2, whose lists of masks are all under 64000 bytes (the largest, 2 of "
            "64, takes 16128)");
  // The other extreme: 64 of 64 is a single combination, thus one mask of 8 bytes.
  EXPECT_THAT(CurvePanelProblem(64), HasSubstr("(the largest, 64 of 64, takes 8)"));
  EXPECT_EQ(CurvePanelsText({3, 8, HalfOfN}), "3,8,n/2");
  for (int k : CurveKDefault) EXPECT_EQ(CurvePanelProblem(k), "") << k;
}

TEST(FitCurve, TheLargerPairsThatDoNotFitAreSkippedAndSaid) {
  // Each pair's lists and references: 2 x (8 + k) bytes per combination.
  const std::vector<SpaceSize> pairs = {{16, 6}, {20, 10}, {19, 6}};
  // The factor is 28 for k = 6 and 36 for k = 10, which gives 224,224, 759,696 and 6,651,216
  // bytes. The largest pair stands second in the vector, so order of input and order of size can
  // be told apart.
  const std::uint64_t small = 8008 * 28, middle = 27'132 * 28, large = 184'756 * 36;
  // Without a known amount of memory nothing is skipped.
  CurveFit fit = FitCurve(pairs, Every, std::nullopt);
  EXPECT_EQ(fit.kept, pairs);
  EXPECT_EQ(fit.notice, "");
  fit = FitCurve(pairs, Every, small + middle + large);
  EXPECT_EQ(fit.kept, pairs);
  EXPECT_TRUE(fit.skipped.empty());
  // One byte short of the total: after the two smaller pairs 6,651,215 bytes are left where 10 of
  // 20 needs 6,651,216.
  fit = FitCurve(pairs, Every, small + middle + large - 1);
  EXPECT_EQ(fit.kept, (std::vector<SpaceSize>{{16, 6}, {19, 6}}));
  EXPECT_EQ(fit.skipped, (std::vector<SpaceSize>{{20, 10}}));
  // Both the need and the rest round to 7 MB, although they differ by one byte.
  EXPECT_EQ(fit.notice,
            "the cost curve over k skips 10 of 20: their lists and references need 7 MB, and 7 MB "
            "of the 8 MB available is left beside the 1 MB of the smaller pairs.");
  // The smaller first: what no longer fits is the larger pairs.
  fit = FitCurve(pairs, Every, small + middle - 1);
  EXPECT_EQ(fit.kept, (std::vector<SpaceSize>{{16, 6}}));
  // Skipped pairs are listed in the order they were given, not by size.
  EXPECT_EQ(fit.skipped, (std::vector<SpaceSize>{{20, 10}, {19, 6}}));
  EXPECT_THAT(fit.notice, HasSubstr("skips 10 of 20 and 6 of 19:"));
  // A pair the filter leaves out needs no memory; a filter on a space's other rows takes none.
  fit = FitCurve(
      pairs, [](const std::string& name) { return name.find("6of") != name.npos; }, small + middle);
  // 10 of 20 has no name with "6of" in it, so it is neither kept nor skipped, and the memory for
  // the other two is exactly enough.
  EXPECT_EQ(fit.kept, (std::vector<SpaceSize>{{16, 6}, {19, 6}}));
  EXPECT_TRUE(fit.skipped.empty());
  fit = FitCurve(
      pairs, [](const std::string& name) { return name.ends_with("/Visit"); }, 0);
  EXPECT_TRUE(fit.kept.empty() && fit.skipped.empty());
}

// The reference points into `entries`, which must outlive it. A missing name throws, which fails
// the test with that name in the message.
const SuiteEntry& Named(const std::vector<SuiteEntry>& entries, const std::string& name) {
  for (const SuiteEntry& entry : entries)
    if (entry.name == name) return entry;
  throw std::invalid_argument("no entry " + name);
}

// What the curve's rows are called, spelled apart from its table.
const char* const Rows[] = {"masks%/Fill", "masks%/FillAll", "tuples%/Fill", "tuples%/FillAll"};

TEST(CurveOverKEntries, TheFillsOfEachPairRightBetweenGuardsBesideEveryYardstickOfTheirBytes) {
  // 8 of 16 and 4 of 8: the tuples as long as the masks; 6 of 10 and 3 of 9: not.
  const std::vector<SpaceSize> pairs = {{10, 6}, {16, 8}, {9, 3}, {8, 4}};
  const std::vector<SuiteEntry> entries = CurveOverKEntries(pairs, Every);
  std::set<std::string> names, yardsticks;
  for (const SuiteEntry& entry : entries) {
    // insert reports false for a name already in the set, so a yardstick shared by several rows
    // must still be listed once.
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
    EXPECT_EQ(Check(entry), "") << entry.name;
    EXPECT_EQ(entry.before.size(), ListGuardBytes) << entry.name;
    if (entry.Baseline()) yardsticks.insert(entry.name);
  }
  std::set<std::string> expected;
  for (const SpaceSize pair : pairs) {
    const auto count = static_cast<std::int64_t>(MaskBytes(pair.n, pair.k) / 8);
    for (const char* row : Rows) {
      // SpaceRowName puts the pair in place of the %: "masks%/Fill" for 3 of 10 is
      // "masks3of10/Fill".
      const SuiteEntry& entry = Named(entries, SpaceRowName(row, pair));
      EXPECT_EQ(entry.combinations, count) << entry.name;
      // A mask takes 8 bytes and a tuple one byte per element: the 210 combinations of 6 of 10
      // take 1680 and 1260 bytes.
      EXPECT_EQ(entry.bytes, std::size_t(count) * (entry.name.starts_with("masks") ? 8 : pair.k))
          << entry.name;
      EXPECT_EQ(entry.threads,
                entry.name.ends_with("All") ? combinations::ParallelFiller().Threads() : 1)
          << entry.name;
      // Collected in a set because rows of equal length share their yardsticks: the masks and
      // tuples of 8 of 16 both take 102,960 bytes.
      for (const YardstickRow& yardstick : Yardsticks())
        expected.insert(std::string(yardstick.name) + "/" + std::to_string(entry.bytes));
    }
  }
  EXPECT_EQ(yardsticks, expected);
  // Four rows for each pair and each yardstick once account for the whole list, so no further kind
  // of row can slip in.
  EXPECT_EQ(entries.size(), pairs.size() * 4 + expected.size()) << "no visit, no rank";
}

TEST(CurveOverKEntries, OnlyThePairsTheFilterTakesAreBuilt) {
  // 32 of 64 has about 1.8 x 10^18 combinations, so the test could not finish if lists were built
  // before the filter is asked. For 5 of 12 the filter takes only a visit, which this curve does
  // not have.
  const auto entries = CurveOverKEntries({{10, 3}, {64, 32}, {12, 5}}, [](const std::string& name) {
    return name.find("3of10/") != name.npos || name.ends_with("5of12/Visit");
  });
  std::set<std::string> names;
  for (const SuiteEntry& entry : entries) names.insert(entry.name);
  // The 120 combinations of 3 of 10 take 960 bytes as masks and 360 as tuples, hence two sets of
  // yardsticks.
  EXPECT_EQ(names,
            (std::set<std::string>{"masks3of10/Fill", "masks3of10/FillAll", "tuples3of10/Fill",
                                   "tuples3of10/FillAll", "memset/960", "store/960",
                                   "store_all/960", "memset/360", "store/360", "store_all/360"}));
}

// Listed, both curves name what they run without building a list.
TEST(CurveOverKEntries, BuiltForListingTheyAreTheRunsEntriesWithoutLists) {
  const std::vector<SpaceSize> pairs = {{10, 6}, {16, 8}, {9, 3}};
  // Leaves out the tuples of 8 of 16, while the masks of that pair still ask for yardsticks of the
  // same length.
  const auto filter = [](const std::string& name) { return !name.starts_with("tuples8of16"); };
  testing::ExpectListedAlike(CurveOverKEntries(pairs, filter, Library(), Build::NamesOnly),
                             CurveOverKEntries(pairs, filter));
  const VectorPath path = SupportedPaths().back();
  testing::ExpectListedAlike(CurveEntries(path, Every, {16, 20}, Build::NamesOnly),
                             CurveEntries(path, Every, {16, 20}));
}

// The whole run at tiny sizes: every row measured beside its yardsticks; a wrong fill planted
// in each of the library's calls the curve makes is an ERROR row and fails the run.
TEST(CurveOverKEntries, ATinyRunMeasuresEveryRowAndAWrongFillFailsIt) {
  const std::vector<SpaceSize> pairs = {{12, 5}, {8, 4}};
  // A single wrong bit, in the middle of the masks or at the very end of the numbers, has to be
  // enough for the check to notice.
  const auto flip_mask = [](std::span<Mask> masks) { masks[masks.size() / 2] ^= 1; };
  const auto flip_number = [](std::span<Number> numbers) { numbers.back() ^= 1; };
  const struct {
    const char* row;
    std::function<void(LibraryCalls&)> plant;
  } cases[] = {
      {nullptr, [](LibraryCalls&) {}},
      {"masks%/Fill",
       [&](LibraryCalls& l) {
         // `real` copies the library's call before the assignment replaces it, so the new function
         // calls the old one and not itself. The flip comes after the fill, which would otherwise
         // overwrite it.
         l.fill_masks = [&, real = l.fill_masks](auto& space, std::span<Mask> out) {
           real(space, out);
           flip_mask(out);
         };
       }},
      {"masks%/FillAll",
       [&](LibraryCalls& l) {
         l.fill_masks_all = [&, real = l.fill_masks_all](auto& filler, auto& space,
                                                         std::span<Mask> out) {
           real(filler, space, out);
           flip_mask(out);
         };
       }},
      {"tuples%/Fill",
       [&](LibraryCalls& l) {
         l.fill_tuples = [&, real = l.fill_tuples](auto& space, std::span<Number> out) {
           real(space, out);
           flip_number(out);
         };
       }},
      {"tuples%/FillAll",
       [&](LibraryCalls& l) {
         l.fill_tuples_all = [&, real = l.fill_tuples_all](auto& filler, auto& space,
                                                           std::span<Number> out) {
           real(filler, space, out);
           flip_number(out);
         };
       }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that a planted error does not carry over into the next.
    LibraryCalls library = Library();
    c.plant(library);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // One repetition of about a millisecond keeps the test short: the rows and the status are
    // checked, not the times.
    const int status = RunSuite(Parsed({"--benchmark_min_time=0.001", "--benchmark_repetitions=1",
                                        "--combobench_curve_k=5"}),
                                [&] { return CurveOverKEntries(pairs, Every, library); });
    const std::string output = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    const std::string planted = c.row ? c.row : "nothing";
    // One wrong row is enough for status 1, even though the other rows are measured as usual.
    EXPECT_EQ(status, c.row ? 1 : 0) << planted << " planted:\n" << output;
    for (const SpaceSize pair : pairs)
      for (const char* row : Rows) {
        const std::string name = SpaceRowName(row, pair);
        // The error must show in the planted row of both pairs and in no other, which proves that
        // each row makes the library call it is named for.
        if (c.row && std::string(c.row) == row) {
          // At least one space must follow the name, so a row of masks5of12/FillAll cannot pass
          // for masks5of12/Fill.
          EXPECT_THAT(output, ContainsRegex(name + " +ERROR: wrong output")) << output;
        } else {
          // Measured, with its ratio to the yardsticks.
          EXPECT_THAT(output, ContainsRegex("\n +[0-9]+  " + name +
                                            " +[0-9.]+ +[0-9.]+ +[0-9.-]+ "
                                            "+[0-9.]+x"))
              << planted << " planted:\n"
              << output;
        }
      }
    // This curve measures fills only, so neither visits nor ranks may appear in the output.
    EXPECT_THAT(output, ::testing::Not(HasSubstr("Visit"))) << output;
    EXPECT_THAT(output, ::testing::Not(HasSubstr("ranks"))) << output;
  }
}

}  // namespace
}  // namespace combobench::bench
