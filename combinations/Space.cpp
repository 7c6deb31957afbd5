/*
 * Checks what callers pass in and hands the ranking itself to the detail functions, which get bare
 * pointers and take most of their arguments on trust. The constructor admits only 1 <= k <= n <=
 * 64 and stores the size of the space, and the later checks measure ranks, masks, tuples and
 * ranges against those three values. Masks are ranked in ascending numeric order and tuples in
 * lexicographic order, so one rank generally names different combinations in the two. A refusal
 * throws before the detail call that would write results.
 */
#include "combobench/combinations/Space.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "Checks.h"
#include "Ranking.h"
#include "combobench/combinations/detail/Unrank.h"

namespace combobench::combinations {
namespace {

// "k of n", as the messages name a space.
std::string Name(const Space& space) {
  return std::to_string(space.K()) + " of " + std::to_string(space.N());
}

std::string Hex(Mask mask) {
  // "0x", at most 16 digits for 64 bits and the terminating zero: 19 characters.
  char text[19];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(mask));
  return text;
}

// The refusals out of line and the tests inline: each check had been a call of its own, which
// cost a single call 0.5 to 1 ns of its 11 to 22 at 6 of 33 to 8 of 64.
[[noreturn, gnu::noinline, gnu::cold]] void RefuseRank(const Space& space, Rank rank) {
  throw std::out_of_range("rank " + std::to_string(rank) + " is outside the " +
                          std::to_string(space.Count()) + " combinations of " + Name(space));
}

// Ranks count from 0, so Count() itself is already refused: 2 of 5 has ranks 0 to 9.
inline void CheckRank(const Space& space, Rank rank) {
  if (rank >= space.Count()) [[unlikely]]
    RefuseRank(space, rank);
}

// The message names the size alone where it is wrong, so that it stays short.
[[noreturn, gnu::noinline, gnu::cold]] void RefuseTupleSize(const Space& space, std::size_t size) {
  throw std::invalid_argument("a tuple of " + Name(space) + " needs " + std::to_string(space.K()) +
                              " numbers, not " + std::to_string(size));
}

inline void CheckTupleSize(const Space& space, std::size_t size) {
  if (size != static_cast<std::size_t>(space.K())) [[unlikely]]
    RefuseTupleSize(space, size);
}

[[noreturn, gnu::noinline, gnu::cold]] void RefuseMask(const Space& space, Mask mask) {
  throw std::invalid_argument("mask " + Hex(mask) + " is not " + Name(space) + " numbers");
}

[[noreturn, gnu::noinline, gnu::cold]] void RefuseTuple(const Space& space,
                                                        std::span<const Number> tuple) {
  std::string numbers;
  // The separator depends on the text so far, so none precedes the first number.
  for (Number number : tuple) numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
  throw std::invalid_argument("(" + numbers + ") is not " + std::to_string(space.K()) +
                              " strictly ascending numbers from 1 to " + std::to_string(space.N()));
}

}  // namespace

Space::Space(int n, int k) : n_(n), k_(k), count_(0) {
  if (k < 1 || n < k || n > MaxN)
    throw std::invalid_argument("a space of combinations needs 1 <= k <= n <= 64, not k = " +
                                std::to_string(k) + ", n = " + std::to_string(n));
  // Only after the test above: Binomial reads its table at n without a check of its own against
  // 64.
  count_ = detail::Binomial(n, k);
}

Mask Space::MaskAt(Rank rank) const {
  CheckRank(*this, rank);
  return detail::AscendingMaskFast(n_, k_, rank);
}

Rank Space::RankOfMask(Mask mask) const {
  // 64 is tested first because shifting a 64-bit mask by 64 is undefined; at that n no bit can lie
  // outside.
  const bool inside = n_ == 64 || mask >> n_ == 0;
  if (!inside || std::popcount(mask) != k_) [[unlikely]]
    RefuseMask(*this, mask);
  // The bit count has to be k by now, since it selects the table entries. For 2 of 5, mask 01010
  // has bits 1 and 3: C(1, 1) + C(3, 2) = 1 + 3 = rank 4.
  return detail::AscendingRankOf(n_, k_, mask);
}

void Space::TupleAt(Rank rank, std::span<Number> tuple) const {
  CheckRank(*this, rank);
  CheckTupleSize(*this, tuple.size());
  detail::LexTupleFast(n_, k_, rank, tuple.data());
}

Rank Space::RankOfTuple(std::span<const Number> tuple) const {
  // The size comes first, as LexRankFast reads k numbers from a pointer with no length. It tests
  // order and limits itself and returns nothing for a bad tuple. For 2 of 5, (2, 4) has rank 10 -
  // 1 - (C(3, 2) + C(1, 1)) = 5.
  CheckTupleSize(*this, tuple.size());
  if (const std::optional<Rank> rank = detail::LexRankFast(n_, k_, tuple.data())) [[likely]]
    return *rank;
  RefuseTuple(*this, tuple);
}

void Space::MasksAt(std::span<const Rank> ranks, std::span<Mask> masks) const {
  if (masks.size() != ranks.size())
    throw std::invalid_argument(detail::Counted(ranks.size(), "rank") +
                                (ranks.size() == 1 ? " needs" : " need") +
                                " a span of as many masks, not " +
                                std::to_string(masks.size()));
  detail::CheckAligned(ranks, "ranks");
  detail::CheckAligned(masks, "masks");
  // The whole batch is checked before the first mask is computed, so one bad rank at the end does
  // not leave the span half filled.
  for (Rank rank : ranks) CheckRank(*this, rank);
  detail::AscendingMasksFast(n_, k_, ranks.data(), masks.data(), ranks.size());
}

void Space::TuplesAt(std::span<const Rank> ranks, std::span<Number> tuples) const {
  // At least 1 by the constructor, so the divisions below are defined. With k = 6 and 3 ranks, 18
  // bytes pass, 20 leave a remainder and 24 make 4 tuples.
  const auto k = static_cast<std::size_t>(k_);
  // Divided rather than multiplied, which could overflow.
  if (tuples.size() % k != 0 || tuples.size() / k != ranks.size())
    throw std::invalid_argument(detail::Counted(ranks.size(), "tuple") + " of " + Name(*this) +
                                (ranks.size() == 1 ? " needs" : " need") + " a span of " +
                                std::to_string(k) + " bytes each, not " +
                                detail::Counted(tuples.size(), "byte"));
  detail::CheckAligned(ranks, "ranks");
  for (Rank rank : ranks) CheckRank(*this, rank);
  detail::LexTuplesFast(n_, k_, ranks.data(), tuples.data(), ranks.size());
}

void Space::CheckRange(Range range) const {
  // Subtracted rather than added, since first + count could wrap; the first test keeps the
  // difference from going below 0. Of 10 combinations, 2 from 8 pass and 3 from 8 do not; an empty
  // range may start at 10 but not at 11.
  if (range.first > count_ || range.count > count_ - range.first)
    throw std::out_of_range((range.count == 0 ? "an empty range at " + std::to_string(range.first) +
                                                    " lies"
                                              : "the " + detail::Counted(range.count, "rank") +
                                                    " from " + std::to_string(range.first) +
                                                    (range.count == 1 ? " runs" : " run")) +
                            " past the " + std::to_string(count_) + " combinations of " +
                            Name(*this));
}

}  // namespace combobench::combinations
