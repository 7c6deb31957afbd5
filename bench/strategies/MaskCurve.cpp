/*
 * Fills lists of all C(n, 6) masks for a varying n, and gathers the ways to do so in one table.
 * Each way checks the list's length against n before it writes, then hands over to the Gosper
 * chain, to the library's mask writer with cached or streaming stores, or to the library's public
 * fill. CurveRuns and CurveName tell whether a row applies to a path and what its result is
 * called.
 */
#include "combobench/strategies/MaskCurve.h"

#include <stdexcept>
#include <string>

#include "combobench/combinations/Fill.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/strategies/GosperMasks.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench {
namespace {

// An n out of range throws from CurveLength first, so the message about the length only ever
// speaks of a valid n.
void RequireLength(std::span<std::uint64_t> list, int n) {
  if (list.size() != CurveLength(n))
    throw std::invalid_argument("a list of " + std::to_string(list.size()) + " masks is not C(" +
                                std::to_string(n) + ", 6)");
}

// The library's mask writer over the whole list of six of n.
void LibraryMasks(std::span<std::uint64_t> list, int n, VectorPath path,
                  combinations::detail::Stores stores) {
  RequireLength(list, n);
  combinations::detail::MaskWriter writer(combinations::Space(n, 6), path, stores);
  writer.Write(list);
}

}  // namespace

std::size_t CurveLength(int n) {
  if (n < CurveMinBits || n > CurveMaxBits)
    throw std::invalid_argument("n = " + std::to_string(n) + " lies outside " +
                                std::to_string(CurveMinBits) + ".." + std::to_string(CurveMaxBits));
  return static_cast<std::size_t>(Binomial(n, 6));
}

// The fill itself never sees n: it starts at mask 63 and takes one step per entry, so only the
// length decides where it stops. With C(n, 6) entries the last mask is the six highest of n bits.
void GosperMasks(std::span<std::uint64_t> list, int n, VectorPath path) {
  RequireLength(list, n);
  GosperMasks(list, path);
}

void TripleTableMasks(std::span<std::uint64_t> list, int n, VectorPath path) {
  LibraryMasks(list, n, path, combinations::detail::Stores::Cached);
}

void TripleTableMasksStreaming(std::span<std::uint64_t> list, int n) {
  LibraryMasks(list, n, VectorPath::Avx512, combinations::detail::Stores::Streaming);
}

void TripleTableMasksBySize(std::span<std::uint64_t> list, int n, VectorPath path,
                            std::size_t last_level_cache) {
  // A list of exactly the cache's size still takes cached stores. For n = 33 the list has
  // 1,107,568 masks of 8 bytes, 8,860,544 bytes: past a cache of 8,388,608 bytes it streams, under
  // one of 32 MB it does not.
  if (path == VectorPath::Avx512 && list.size_bytes() > last_level_cache)
    return TripleTableMasksStreaming(list, n);
  TripleTableMasks(list, n, path);
}

std::span<const CurveStrategy> CurveStrategies() {
  // The two flags are named_by_path and avx512_only, in that order. The table is static, so the
  // returned span stays valid.
  static constexpr CurveStrategy table[] = {
      {"GosperMasks", false, false,
       [](std::span<std::uint64_t> list, int n, VectorPath path, std::size_t) {
         GosperMasks(list, n, path);
       }},
      {"TripleTableMasks", true, false,
       [](std::span<std::uint64_t> list, int n, VectorPath path, std::size_t) {
         TripleTableMasks(list, n, path);
       }},
      // Non-temporal stores always, and only past the last-level cache.
      {"TripleTableMasks/avx512/streaming", false, true,
       [](std::span<std::uint64_t> list, int n, VectorPath, std::size_t) {
         TripleTableMasksStreaming(list, n);
       }},
      {"TripleTableMasks/avx512/by-size", false, true,
       [](std::span<std::uint64_t> list, int n, VectorPath path, std::size_t cache) {
         TripleTableMasksBySize(list, n, path, cache);
       }},
      // The library's public fill, which streams past one core's cache on its own.
      {"LibraryFillMasks", false, false,
       [](std::span<std::uint64_t> list, int n, VectorPath, std::size_t) {
         RequireLength(list, n);
         const combinations::Space space(n, 6);
         combinations::FillMasks(space, space.All(), list);
       }},
  };
  return table;
}

bool CurveRuns(const CurveStrategy& strategy, VectorPath path) {
  return !strategy.avx512_only || path == VectorPath::Avx512;
}

std::string CurveName(const CurveStrategy& strategy, int n, VectorPath path) {
  std::string name = "masks" + std::to_string(n) + "/" + strategy.name;
  if (strategy.named_by_path) name += std::string("/") + Name(path);
  return name;
}

}  // namespace combobench
