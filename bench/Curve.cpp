#include "combobench/bench/Curve.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>

#include "combobench/bench/MachineContext.h"
#include "combobench/bench/Yardsticks.h"
#include "combobench/enumeration/GuardedList.h"
#include "combobench/strategies/MaskCurve.h"

namespace combobench::bench {
namespace {

// Every six-bit mask below bit n in ascending order, from six nested loops.
std::vector<std::uint64_t> AscendingMasks(int n) {
  std::vector<std::uint64_t> masks;
  masks.reserve(CurveLength(n));
  const auto bit = [](int x) { return std::uint64_t{1} << x; };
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
  std::vector<std::uint64_t> storage;
  std::vector<std::uint64_t> reference;
};

// Megabytes, for a sentence.
std::string Megabytes(std::size_t bytes) { return std::to_string((bytes + 500'000) / 1'000'000); }

// The lists of size n, or one sentence saying how much memory they and those before them needed.
std::shared_ptr<CurveList> Allocate(int n, std::size_t& allocated) {
  const std::size_t bytes = 2 * CurveLength(n) * sizeof(std::uint64_t);
  try {
    auto lists = std::make_shared<CurveList>(n);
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

}  // namespace

std::vector<SuiteEntry> CurveEntries(VectorPath path,
                                     const std::function<bool(const std::string& name)>& selected,
                                     const std::vector<int>& bits) {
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
    const auto lists = Allocate(n, allocated);
    const std::span<std::uint64_t> list = lists->List();
    for (const CurveStrategy* strategy : strategies) {
      SuiteEntry entry;
      entry.name = CurveName(*strategy, n, path);
      entry.bytes = list.size_bytes();
      entry.combinations = std::int64_t(list.size());
      entry.pass = [lists, list, n, path, cache, fill = strategy->fill] {
        fill(list, n, path, cache);
        return std::int64_t(lists->reference.size());
      };
      entry.output = std::as_writable_bytes(list);
      entry.expected = std::as_bytes(std::span(lists->reference));
      entry.before = lists->Before();
      entry.after = lists->After();
      entries.push_back(std::move(entry));
    }
    const SuiteEntry workload = entries.back();
    for (const YardstickRow& yardstick : Yardsticks()) {
      SuiteEntry entry = YardstickEntry(yardstick.kind, workload, path);
      // The yardsticks keep the lists alive too.
      entry.pass = [lists, pass = entry.pass] { return pass(); };
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace combobench::bench
