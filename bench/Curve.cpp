/*
 * Chooses the sizes of the cost curves and builds their benchmark entries. There are two kinds of
 * curve: six-bit masks over a growing n, which CurveEntries builds alone on lists it allocates,
 * and panels of one k, or of k = n/2, over n. For the panels, CurvePanelPairs picks the pairs of
 * one, CurveOverKPairs joins several, FitCurve leaves out the pairs that memory cannot hold, and
 * CurveOverKEntries has SpaceEntries build entries for the pairs it is given.
 */
#include "combobench/bench/Curve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "combobench/bench/MachineContext.h"
#include "combobench/bench/Yardsticks.h"
#include "combobench/combinations/Space.h"
#include "combobench/enumeration/GuardedList.h"
#include "combobench/strategies/MaskCurve.h"

namespace combobench::bench {
namespace {

// Every six-bit mask below bit n in ascending order, from six nested loops.
std::vector<std::uint64_t> AscendingMasks(int n) {
  std::vector<std::uint64_t> masks;
  masks.reserve(CurveLength(n));
  const auto bit = [](int x) { return std::uint64_t{1} << x; };
  // The highest bit varies slowest, which makes the masks ascend: 63 (bits 0 to 5) comes first,
  // then 95, where x6 has become 6 and the other five start over.
  for (int x6 = 5; x6 < n; ++x6)
    for (int x5 = 4; x5 < x6; ++x5)
      for (int x4 = 3; x4 < x5; ++x4)
        for (int x3 = 2; x3 < x4; ++x3)
          for (int x2 = 1; x2 < x3; ++x2)
            for (int x1 = 0; x1 < x2; ++x1)
              masks.push_back(bit(x6) | bit(x5) | bit(x4) | bit(x3) | bit(x2) | bit(x1));
  return masks;
}

// A list between guards, and its reference, alive as long as any entry that writes or reads
// them.
struct CurveList {
  // Counted in words, as guards and list lie in one vector.
  static constexpr std::size_t GuardWords = ListGuardBytes / sizeof(std::uint64_t);
  explicit CurveList(int n)
      : storage(GuardWords + CurveLength(n) + GuardWords), reference(AscendingMasks(n)) {}
  std::span<std::uint64_t> List() {
    return std::span(storage).subspan(GuardWords, reference.size());
  }
  std::span<std::byte> Before() {
    return std::as_writable_bytes(std::span(storage).first(GuardWords));
  }
  std::span<std::byte> After() {
    return std::as_writable_bytes(std::span(storage).last(GuardWords));
  }
  // Front guard, list, back guard. List() takes its length from the reference, so AscendingMasks
  // must give exactly CurveLength(n) masks for the list to end where the back guard starts.
  std::vector<std::uint64_t> storage;
  std::vector<std::uint64_t> reference;
};

// Megabytes, for a sentence.
std::string Megabytes(std::uint64_t bytes) { return std::to_string((bytes + 500'000) / 1'000'000); }

// The lists of size n, or one sentence saying how much memory they and those before them needed.
std::shared_ptr<CurveList> Allocate(int n, std::size_t& allocated) {
  // Twice, for the list and its reference; the guards are not counted.
  const std::size_t bytes = 2 * CurveLength(n) * sizeof(std::uint64_t);
  try {
    auto lists = std::make_shared<CurveList>(n);
    // Added only after both vectors exist, so that a failure's sentence counts just the lists
    // built before it.
    allocated += bytes;
    return lists;
  } catch (const std::bad_alloc&) {
    const std::string before =
        allocated == 0 ? "" : ", with " + Megabytes(allocated) + " MB taken by the smaller lists";
    throw std::runtime_error("out of memory for the cost curve's list of C(" + std::to_string(n) +
                             ", 6) masks and its reference (" + Megabytes(bytes) + " MB" + before +
                             ").");
  }
}

// The k of `n` in the panel of `k`; none where the panel has no pair of that n.
std::optional<int> PanelK(int k, int n) {
  // The n/2 panel has even n only: 10 gives 5, while 9 gives none.
  if (k == HalfOfN) return n % 2 == 0 ? std::optional(n / 2) : std::nullopt;
  return k <= n ? std::optional(k) : std::nullopt;
}

std::uint64_t MaskBytes(SpaceSize pair) {
  return combinations::Space(pair.n, pair.k).Count() * sizeof(combinations::Mask);
}

// False for an empty text, so that "masksof42/Fill" is no row.
bool Digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` is the row `row` of SpaceRows of some pair: "masks%/Fill" takes
// "masks8of42/Fill".
bool IsRow(std::string_view row, std::string_view name) {
  const std::size_t at = row.find('%');
  const std::string_view before = row.substr(0, at), after = row.substr(at + 1);
  // The shortest pair, "1of1", is three characters longer than the '%' it replaces. The length
  // test also keeps the two ends from overlapping in a short name.
  if (name.size() < row.size() + 3 || !name.starts_with(before) || !name.ends_with(after))
    return false;
  // What the name has in place of the '%': "masks8of42/Fill" has 15 characters and "masks%/Fill"
  // 11, so 15 - 11 + 1 = 5 are taken, "8of42".
  const std::string_view pair = name.substr(before.size(), name.size() - row.size() + 1);
  const std::size_t of = pair.find("of");
  return of != std::string_view::npos && Digits(pair.substr(0, of)) && Digits(pair.substr(of + 2));
}

bool IsCurveRow(std::string_view name) {
  return std::ranges::any_of(CurveKRows, [&](const char* row) { return IsRow(row, name); });
}

// "memset/103376".
bool IsYardstick(std::string_view name) {
  // The '/' must come right after the yardstick's name, so a longer name that merely begins with
  // it is not taken. Only once it is found does the last substr run, which would throw on a name
  // that ends there.
  return std::ranges::any_of(Yardsticks(), [&](const YardstickRow& yardstick) {
    return name.starts_with(yardstick.name) &&
           name.substr(yardstick.name.size()).starts_with('/') &&
           Digits(name.substr(yardstick.name.size() + 1));
  });
}

// The filter, narrowed to the curve's rows and the yardsticks.
std::function<bool(const std::string& name)> CurveSelects(
    const std::function<bool(const std::string& name)>& selected) {
  // Holds its own copy of the filter, as the function returned may outlive the argument.
  return [selected](const std::string& name) {
    return (IsCurveRow(name) || IsYardstick(name)) && selected(name);
  };
}

}  // namespace

std::vector<SpaceSize> CurvePanelPairs(int k, std::uint64_t low, std::uint64_t high) {
  // A low of 0 would also keep the target below at 0, and its loop could not reach high.
  if (low == 0 || low > high) throw std::invalid_argument("the curve's range of bytes is empty");
  std::vector<std::pair<SpaceSize, std::uint64_t>> in_range;
  for (int n = 1; n <= MaxSpaceN; ++n) {
    const std::optional<int> of = PanelK(k, n);
    if (!of || *of < 1) continue;
    const SpaceSize pair{n, *of};
    // C(64, 32) masks take 2^63.7 bytes: no product overflows.
    const std::uint64_t bytes = MaskBytes(pair);
    if (bytes >= low && bytes <= high) in_range.emplace_back(pair, bytes);
  }
  if (in_range.empty()) return {};
  // For one k, or k = n/2, lists grow with n, so these are the smallest and the largest in range.
  // A single pair in range is entered twice here and once after unique.
  std::vector<SpaceSize> pairs = {in_range.front().first, in_range.back().first};
  // With low 1000 and high 100000 the targets are 4000, 16000 and 64000. Distance is taken between
  // logarithms, so that half a target is as near as twice the target.
  for (double target = 4.0 * double(low); target < double(high); target *= 4) {
    const auto distance = [target](std::uint64_t bytes) {
      return std::abs(std::log(double(bytes) / target));
    };
    const auto nearest = std::ranges::min_element(in_range, [&](const auto& a, const auto& b) {
      return distance(a.second) < distance(b.second);
    });
    pairs.push_back(nearest->first);
  }
  // Within a panel n settles k, so sorting by n alone brings equal pairs together, as unique
  // needs.
  std::ranges::sort(pairs, {}, &SpaceSize::n);
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

// Keeps the order of the panels asked for. Two panels can pick the same pair, as k = 10 and n/2
// can with 10 of 20; it stays where it came first.
std::vector<SpaceSize> CurveOverKPairs(const std::vector<int>& ks, std::uint64_t low,
                                       std::uint64_t high) {
  std::vector<SpaceSize> pairs;
  for (int k : ks)
    for (const SpaceSize& pair : CurvePanelPairs(k, low, high))
      if (std::ranges::find(pairs, pair) == pairs.end()) pairs.push_back(pair);
  return pairs;
}

// Gives the end of a sentence that the caller starts, or nothing where the panel can be drawn. A k
// of 1 has at most 64 masks, 512 bytes at n = 64.
std::string CurvePanelProblem(int k) {
  if (k < HalfOfN || k > MaxSpaceN)
    return "asks for k = " + std::to_string(k) + ", outside 1 to " + std::to_string(MaxSpaceN);
  if (!CurvePanelPairs(k).empty()) return {};
  // Each panel's lists grow with n, the largest at n = 64.
  const SpaceSize largest{MaxSpaceN, *PanelK(k, MaxSpaceN)};
  return "asks for k = " + std::to_string(k) + ", whose lists of masks are all under " +
         std::to_string(CurveLowBytes) + " bytes (the largest, " + std::to_string(largest.k) +
         " of " + std::to_string(largest.n) + ", takes " + std::to_string(MaskBytes(largest)) + ")";
}

// Writes panels in the form the flag takes them: 6 and HalfOfN become "6,n/2".
std::string CurvePanelsText(const std::vector<int>& ks) {
  std::string text;
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "," + std::to_string(...).
  for (int k : ks) {
    if (!text.empty()) text += ',';
    text += k == HalfOfN ? std::string("n/2") : std::to_string(k);
  }
  return text;
}

// Keeps the smallest pairs that fit together and returns both groups in the order given. With 100
// bytes available and pairs of 30, 60 and 50, it keeps 30 and 50 and skips 60, for which 20 are
// left. Pairs without a selected row are in neither group.
CurveFit FitCurve(const std::vector<SpaceSize>& pairs,
                  const std::function<bool(const std::string& name)>& selected,
                  std::optional<std::uint64_t> available) {
  CurveFit fit;
  const auto selects = CurveSelects(selected);
  std::vector<SpaceSize> built;
  for (const SpaceSize& pair : pairs)
    if (SpaceSelected(pair, selects)) built.push_back(pair);
  std::vector<std::size_t> order(built.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return SpaceBytes({built[i]}); });
  // Where the memory available is not known, every pair is kept.
  std::vector<bool> kept(built.size(), !available.has_value());
  std::uint64_t taken = 0, skipped = 0;
  for (std::size_t i : order) {
    const std::uint64_t bytes = SpaceBytes({built[i]});
    // What is taken never exceeds what is available, so the difference cannot wrap, as the sum of
    // taken and bytes might.
    if (available && bytes <= *available - taken) {
      taken += bytes;
      kept[i] = true;
    } else if (available) {
      // A sum smaller than one of its terms has wrapped; the total then stays at the largest
      // value.
      skipped = skipped + bytes < skipped ? ~std::uint64_t{0} : skipped + bytes;
    }
  }
  for (std::size_t i = 0; i < built.size(); ++i)
    (kept[i] ? fit.kept : fit.skipped).push_back(built[i]);
  // Beyond this line available has a value, since without one nothing is skipped.
  if (fit.skipped.empty()) return fit;
  std::string names;
  for (std::size_t i = 0; i < fit.skipped.size(); ++i)
    names += (i == 0                        ? ""
              : i + 1 == fit.skipped.size() ? " and "
                                            : ", ") +
             std::to_string(fit.skipped[i].k) + " of " + std::to_string(fit.skipped[i].n);
  fit.notice = "the cost curve over k skips " + names + ": their lists and references need " +
               Megabytes(skipped) + " MB, and " + Megabytes(*available - taken) + " MB of the " +
               Megabytes(*available) + " MB available is left beside the " + Megabytes(taken) +
               " MB of the smaller pairs.";
  return fit;
}

std::vector<SuiteEntry> CurveOverKEntries(
    const std::vector<SpaceSize>& pairs,
    const std::function<bool(const std::string& name)>& selected, const LibraryCalls& library,
    Build build) {
  // Narrowed as in FitCurve, so that both judge a pair by the same names.
  std::vector<SuiteEntry> entries =
      SpaceEntries(pairs, CurveSelects(selected), library, {}, ListlessVisitRanks, build);
  // SpaceEntries makes every row of a space it builds; the curve times its own.
  std::erase_if(entries, [](const SuiteEntry& entry) {
    return !entry.Baseline() && !IsCurveRow(entry.name);
  });
  return entries;
}

std::vector<SuiteEntry> CurveEntries(VectorPath path,
                                     const std::function<bool(const std::string& name)>& selected,
                                     const std::vector<int>& bits, Build build) {
  std::vector<const CurveStrategy*> strategies;
  for (const CurveStrategy& strategy : CurveStrategies())
    if (CurveRuns(strategy, path)) strategies.push_back(&strategy);
  const std::size_t cache = LastLevelCacheBytes();
  std::vector<SuiteEntry> entries;
  std::size_t allocated = 0;
  for (int n : bits) {
    // A size is built where any of its entries is selected, by the names its entries get.
    const std::string bytes = std::to_string(CurveLength(n) * sizeof(std::uint64_t));
    bool any = std::ranges::any_of(strategies, [&](const CurveStrategy* strategy) {
      return selected(CurveName(*strategy, n, path));
    });
    for (const YardstickRow& yardstick : Yardsticks())
      any = any || selected(std::string(yardstick.name) + "/" + bytes);
    if (!any) continue;
    // Without lists an entry has its name and sizes, and a pass that throws.
    const auto lists = build == Build::Runnable ? Allocate(n, allocated) : nullptr;
    for (const CurveStrategy* strategy : strategies) {
      SuiteEntry entry;
      entry.name = CurveName(*strategy, n, path);
      entry.bytes = CurveLength(n) * sizeof(std::uint64_t);
      entry.combinations = std::int64_t(CurveLength(n));
      entry.pass = UnbuiltPass;
      if (lists) {
        const std::span<std::uint64_t> list = lists->List();
        // The captured pointer keeps the memory behind the span alive in every copy of the pass.
        // The count comes from the reference, as the fill's own result is not used.
        entry.pass = [lists, list, n, path, cache, fill = strategy->fill] {
          fill(list, n, path, cache);
          return std::int64_t(lists->reference.size());
        };
        entry.output = std::as_writable_bytes(list);
        entry.expected = std::as_bytes(std::span(lists->reference));
        entry.before = lists->Before();
        entry.after = lists->After();
      }
      entries.push_back(std::move(entry));
    }
    // The last strategy's entry of this size, from which each yardstick is made. It is a copy
    // because push_back may move the entries while it is still needed.
    const SuiteEntry workload = entries.back();
    for (const YardstickRow& yardstick : Yardsticks()) {
      SuiteEntry entry = YardstickEntry(yardstick.kind, workload, path);
      // The yardsticks keep the lists alive too.
      entry.pass = lists ? [lists, pass = entry.pass] { return pass(); }
                         : std::function<std::int64_t()>(UnbuiltPass);
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace combobench::bench
