#include "combobench/bench/SpaceEntries.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <utility>

#include "combobench/bench/Yardsticks.h"
#include "combobench/combinations/Fill.h"
#include "combobench/combinations/Visit.h"
#include "combobench/common/VectorTarget.h"
#include "combobench/enumeration/GuardedList.h"

namespace combobench::bench {

using combinations::Mask;
using combinations::Number;
using combinations::Rank;
using combinations::Space;

namespace {

using Sums = Digest::Sums;

std::uint64_t Word(const std::byte* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

// From the sum of a run of K words of each lane (`sums`) and the sum of the running sums after
// each word (`runs`: the word k of the K counted K - k times), the sums of the words and of each
// word times its place t: (lane's place) + k * stride.
template <std::size_t Lanes>
Sums FromLanes(const std::array<std::uint64_t, Lanes>& sums,
               const std::array<std::uint64_t, Lanes>& runs, std::uint64_t runs_of,
               std::uint64_t stride, std::uint64_t first_lane) {
  Sums result{0, 0};
  for (std::size_t j = 0; j < Lanes; ++j) {
    result.sum += sums[j];
    result.weighted += stride * (runs_of * sums[j] - runs[j]) + (first_lane + j) * sums[j];
  }
  return result;
}

Sums Joined(Sums head, Sums tail, std::uint64_t tail_at) {
  return {head.sum + tail.sum, head.weighted + tail.weighted + tail_at * tail.sum};
}

// One word at a time.
Sums WordSumsScalar(const std::byte* at, std::size_t count) {
  std::uint64_t sum = 0, runs = 0;
  for (std::size_t t = 0; t < count; ++t) {
    sum += Word(at + 8 * t);
    runs += sum;
  }
  return {sum, count * sum - runs};
}

// Four lanes, which the compiler keeps in the vectors every x86-64 processor has.
Sums WordSumsPortable(const std::byte* at, std::size_t count) {
  std::array<std::uint64_t, 4> sums{}, runs{};
  const std::size_t turns = count / 4;
  for (std::size_t k = 0; k < turns; ++k)
    for (std::size_t j = 0; j < 4; ++j) {
      sums[j] += Word(at + 32 * k + 8 * j);
      runs[j] += sums[j];
    }
  return Joined(FromLanes(sums, runs, turns, 4, 0),
                WordSumsScalar(at + 32 * turns, count - 4 * turns), 4 * turns);
}

#if COMBOBENCH_HAS_X86_VECTORS
// Two vectors of lanes a turn, each with its own sums, so that no add waits for the other's.
COMBOBENCH_TARGET_AVX2 Sums WordSumsAvx2(const std::byte* at, std::size_t count) {
  __m256i a = _mm256_setzero_si256(), b = a, runs_a = a, runs_b = a;
  const std::size_t turns = count / 8;
  for (std::size_t k = 0; k < turns; ++k) {
    const auto* vectors = reinterpret_cast<const __m256i*>(at + 64 * k);
    a = _mm256_add_epi64(a, _mm256_loadu_si256(vectors));
    b = _mm256_add_epi64(b, _mm256_loadu_si256(vectors + 1));
    runs_a = _mm256_add_epi64(runs_a, a);
    runs_b = _mm256_add_epi64(runs_b, b);
  }
  alignas(32) std::array<std::uint64_t, 4> lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0].data()), a);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1].data()), runs_a);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2].data()), b);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[3].data()), runs_b);
  const Sums vectors = Joined(FromLanes(lanes[0], lanes[1], turns, 8, 0),
                              FromLanes(lanes[2], lanes[3], turns, 8, 4), 0);
  return Joined(vectors, WordSumsScalar(at + 64 * turns, count - 8 * turns), 8 * turns);
}

COMBOBENCH_TARGET_AVX512 Sums WordSumsAvx512(const std::byte* at, std::size_t count) {
  __m512i a = _mm512_setzero_si512(), b = a, runs_a = a, runs_b = a;
  const std::size_t turns = count / 16;
  for (std::size_t k = 0; k < turns; ++k) {
    a = _mm512_add_epi64(a, _mm512_loadu_si512(at + 128 * k));
    b = _mm512_add_epi64(b, _mm512_loadu_si512(at + 128 * k + 64));
    runs_a = _mm512_add_epi64(runs_a, a);
    runs_b = _mm512_add_epi64(runs_b, b);
  }
  alignas(64) std::array<std::uint64_t, 8> lanes[4];
  _mm512_store_si512(lanes[0].data(), a);
  _mm512_store_si512(lanes[1].data(), runs_a);
  _mm512_store_si512(lanes[2].data(), b);
  _mm512_store_si512(lanes[3].data(), runs_b);
  const Sums vectors = Joined(FromLanes(lanes[0], lanes[1], turns, 16, 0),
                              FromLanes(lanes[2], lanes[3], turns, 16, 8), 0);
  return Joined(vectors, WordSumsAvx2(at + 128 * turns, count - 16 * turns), 16 * turns);
}
#endif

using WordSums = Sums (*)(const std::byte*, std::size_t);

WordSums WordSumsOn(VectorPath path) {
  RequireSupported(path);
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512) return &WordSumsAvx512;
  if (path == VectorPath::Avx2) return &WordSumsAvx2;
#endif
  return &WordSumsPortable;
}

}  // namespace

Digest::Digest(VectorPath path) : word_sums_(WordSumsOn(path)) {}

void Digest::Add(std::span<const std::byte> block) {
  const auto byte = [&](std::size_t i) {
    pending_ |= std::uint64_t(block[i]) << (8 * (bytes_ % 8));
    if (++bytes_ % 8 == 0) {
      sums_ = Joined(sums_, {pending_, 0}, bytes_ / 8);
      pending_ = 0;
    }
  };
  std::size_t i = 0;
  // The end of a word the block before began.
  for (; i < block.size() && bytes_ % 8 != 0; ++i) byte(i);
  // Whole words: the first one's place is 1 + the words before it.
  const std::size_t words = (block.size() - i) / 8;
  sums_ = Joined(sums_, word_sums_(block.data() + i, words), bytes_ / 8 + 1);
  bytes_ += 8 * words;
  for (i += 8 * words; i < block.size(); ++i) byte(i);
}

std::array<std::uint64_t, 3> Digest::Result() const {
  const Sums all = bytes_ % 8 == 0 ? sums_ : Joined(sums_, {pending_, 0}, bytes_ / 8 + 1);
  return {all.sum, all.weighted, bytes_};
}

LibraryCalls Library(VectorPath path) {
  namespace detail = combinations::detail;
  LibraryCalls calls;
  calls.path = path;
  calls.fill_masks = [path](const Space& space, std::span<Mask> out) {
    detail::FillMasks(path, space, space.All(), out);
  };
  calls.fill_tuples = [path](const Space& space, std::span<Number> out) {
    detail::FillTuples(path, space, space.All(), out);
  };
  calls.fill_masks_all = [path](LibraryCalls::Filler& filler, const Space& space,
                                std::span<Mask> out) {
    detail::OnPath::FillMasks(filler, path, space, space.All(), out);
  };
  calls.fill_tuples_all = [path](LibraryCalls::Filler& filler, const Space& space,
                                 std::span<Number> out) {
    detail::OnPath::FillTuples(filler, path, space, space.All(), out);
  };
  calls.visit_masks = [path](const Space& space, combinations::Range range, Digest& digest,
                             std::span<Mask> blocks) {
    return detail::VisitMasks(
        path, space, range,
        [&digest](std::span<const Mask> block) { digest.Add(std::as_bytes(block)); }, blocks);
  };
  calls.visit_tuples = [path](const Space& space, combinations::Range range, Digest& digest,
                              std::span<Number> blocks) {
    return detail::VisitTuples(
        path, space, range,
        [&digest](std::span<const Number> block) { digest.Add(std::as_bytes(block)); }, blocks);
  };
  calls.masks_at = [](const Space& space, std::span<const Rank> ranks, std::span<Mask> out) {
    space.MasksAt(ranks, out);
  };
  calls.tuples_at = [](const Space& space, std::span<const Rank> ranks, std::span<Number> out) {
    space.TuplesAt(ranks, out);
  };
  calls.rank_of_masks = [](const Space& space, std::span<const Mask> masks, std::span<Rank> out) {
    for (std::size_t i = 0; i < masks.size(); ++i) out[i] = space.RankOfMask(masks[i]);
  };
  calls.rank_of_tuples = [](const Space& space, std::span<const Number> tuples,
                            std::span<Rank> out) {
    const auto k = static_cast<std::size_t>(space.K());
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = space.RankOfTuple(tuples.subspan(i * k, k));
  };
  return calls;
}

namespace {

// C(n, k) from Pascal's triangle, apart from the library's count; 0 outside 0 <= k <= n.
std::uint64_t Pascal(int n, int k) {
  static const auto table = [] {
    std::array<std::array<std::uint64_t, 65>, 65> row{};
    for (int i = 0; i <= 64; ++i) {
      row[i][0] = 1;
      for (int j = 1; j <= i; ++j) row[i][j] = row[i - 1][j - 1] + (j < i ? row[i - 1][j] : 0);
    }
    return row;
  }();
  return k < 0 || n < 0 || k > n ? 0 : table[n][k];
}

// The numbers of the tuple at `rank`: each place takes the smallest number whose tuples, counted
// from the rest of the numbers, reach past what is left of the rank.
std::vector<int> PlainTupleAt(SpaceSize size, Rank rank) {
  std::vector<int> t;
  int next = 1;
  for (int i = 0; i < size.k; ++i)
    for (;; ++next) {
      const std::uint64_t with = Pascal(size.n - next, size.k - i - 1);
      if (rank < with) {
        t.push_back(next++);
        break;
      }
      rank -= with;
    }
  return t;
}

// The bits of the mask at `rank`, lowest first: the highest of i bits is the highest b with
// C(b, i) masks of i bits below it that the rank reaches.
std::vector<int> PlainBitsAt(SpaceSize size, Rank rank) {
  std::vector<int> x(static_cast<std::size_t>(size.k));
  int bit = size.n;
  for (int i = size.k; i > 0; --i) {
    do --bit;
    while (Pascal(bit, i) > rank);
    x[static_cast<std::size_t>(i - 1)] = bit;
    rank -= Pascal(bit, i);
  }
  return x;
}

// Passes the tuples of `range` in lexicographic order to `sink`, from an odometer over the
// numbers started at a plain unrank.
template <class Sink>
void TupleOdometer(SpaceSize size, combinations::Range range, Sink&& sink) {
  if (range.count == 0) return;
  const auto k = static_cast<std::size_t>(size.k);
  std::vector<int> t = PlainTupleAt(size, range.first);
  std::vector<Number> tuple(k);
  for (Rank left = range.count;;) {
    for (std::size_t i = 0; i < k; ++i) tuple[i] = static_cast<Number>(t[i]);
    sink(std::span<const Number>(tuple));
    if (--left == 0) return;
    // The last place that can still go up, and every place after it right above it.
    std::size_t i = k;
    while (i > 0 && t[i - 1] == size.n - int(k) + int(i)) --i;
    if (i == 0) return;
    ++t[i - 1];
    for (std::size_t j = i; j < k; ++j) t[j] = t[j - 1] + 1;
  }
}

// Passes the masks of `range` in ascending order to `sink`, from an odometer over the bits
// started at a plain unrank.
template <class Sink>
void MaskOdometer(SpaceSize size, combinations::Range range, Sink&& sink) {
  if (range.count == 0) return;
  const auto k = static_cast<std::size_t>(size.k);
  // The bits chosen, lowest first; the lowest that can go up does, those below it start again.
  std::vector<int> x = PlainBitsAt(size, range.first);
  for (Rank left = range.count;;) {
    Mask mask = 0;
    for (int bit : x) mask |= Mask{1} << bit;
    sink(mask);
    if (--left == 0) return;
    std::size_t i = 0;
    while (i < k && x[i] + 1 == (i + 1 < k ? x[i + 1] : size.n)) ++i;
    if (i == k) return;
    ++x[i];
    for (std::size_t j = 0; j < i; ++j) x[j] = int(j);
  }
}

}  // namespace

std::vector<Number> ReferenceTuples(SpaceSize size) {
  const Space space(size.n, size.k);
  std::vector<Number> tuples;
  tuples.reserve(static_cast<std::size_t>(space.Count()) * static_cast<std::size_t>(size.k));
  TupleOdometer(size, space.All(), [&](std::span<const Number> tuple) {
    tuples.insert(tuples.end(), tuple.begin(), tuple.end());
  });
  return tuples;
}

std::vector<Mask> ReferenceMasks(SpaceSize size) {
  const Space space(size.n, size.k);
  std::vector<Mask> masks;
  masks.reserve(static_cast<std::size_t>(space.Count()));
  MaskOdometer(size, space.All(), [&](Mask mask) { masks.push_back(mask); });
  return masks;
}

combinations::Range ListlessVisitRange(SpaceSize size, std::uint64_t ranks) {
  const Rank count = Space(size.n, size.k).Count();
  const Rank visited = std::min(count, ranks);
  return {(count - visited) / 2, visited};
}

std::string SpaceName(SpaceSize space) {
  return std::to_string(space.k) + "of" + std::to_string(space.n);
}

std::string SpaceRowName(const char* row, SpaceSize space) {
  std::string name = row;
  return name.replace(name.find('%'), 1, SpaceName(space));
}

namespace {

constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();

// Both lists of the space and their references.
std::uint64_t BytesOf(SpaceSize size) {
  const std::uint64_t count = Space(size.n, size.k).Count();
  const std::uint64_t each = 2 * (sizeof(Mask) + std::uint64_t(size.k));
  return count > Most / each ? Most : count * each;
}

std::string Megabytes(std::uint64_t bytes) {
  return std::to_string(bytes / 1'000'000 + (bytes % 1'000'000 >= 500'000 ? 1 : 0));
}

// `bytes` uninitialised bytes on a cache line between guards of ListGuardBytes.
class GuardedBytes {
 public:
  explicit GuardedBytes(std::size_t bytes)
      : storage_(new std::byte[bytes + 2 * ListGuardBytes + 64]), size_(bytes) {
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
    start_ = storage_.get() + (64 - address % 64) % 64 + ListGuardBytes;
  }
  std::span<std::byte> List() const { return {start_, size_}; }
  std::span<std::byte> Before() const { return {start_ - ListGuardBytes, ListGuardBytes}; }
  std::span<std::byte> After() const { return {start_ + size_, ListGuardBytes}; }
  template <class T>
  std::span<T> As() const {
    return {reinterpret_cast<T*>(start_), size_ / sizeof(T)};
  }

 private:
  std::unique_ptr<std::byte[]> storage_;
  std::size_t size_;
  std::byte* start_;
};

// The visits' results: the digest's sum and its bytes.
using DigestResult = std::array<std::uint64_t, 3>;

// Everything the rows of one space write and are checked against, alive as long as any row. A
// space without lists (`listed` false) has its references of the sampled ranks and of the
// visited range from plain unranks and odometers, not from whole lists. Built NamesOnly, it
// holds nothing but the space's sizes.
struct SpaceLists {
  SpaceLists(SpaceSize size, bool listed, combinations::Range visited, Build build)
      : space(size.n, size.k),
        k(static_cast<std::size_t>(size.k)),
        count(static_cast<std::size_t>(space.Count())),
        visits(visited),
        listed(listed),
        built(build == Build::Runnable),
        reference_masks(listed && built ? ReferenceMasks(size) : std::vector<Mask>{}),
        reference_tuples(listed && built ? ReferenceTuples(size) : std::vector<Number>{}),
        masks(listed && built ? count * sizeof(Mask) : 0),
        tuples(listed && built ? count * k : 0),
        masks_digest(built ? sizeof(DigestResult) : 0),
        tuples_digest(built ? sizeof(DigestResult) : 0),
        mask_blocks(built ? combinations::detail::VisitBlockEntries<Mask>(1) * sizeof(Mask) : 0),
        tuple_blocks(built ? combinations::detail::VisitBlockEntries<Number>(k) * k : 0),
        masks_at(built ? Samples() * sizeof(Mask) : 0),
        tuples_at(built ? Samples() * k : 0),
        rank_of_masks(built ? Samples() * sizeof(Rank) : 0),
        rank_of_tuples(built ? Samples() * sizeof(Rank) : 0) {
    if (!built) return;
    Digest of_masks(VectorPath::Portable), of_tuples(VectorPath::Portable);
    if (listed) {
      of_masks.Add(std::as_bytes(std::span(reference_masks)));
      of_tuples.Add(std::as_bytes(std::span(reference_tuples)));
    } else {
      // In blocks, as the visits pass them: the range need not fit in memory.
      std::vector<Mask> block;
      MaskOdometer(size, visits, [&](Mask mask) {
        block.push_back(mask);
        if (block.size() == 2048) of_masks.Add(std::as_bytes(std::span(block))), block.clear();
      });
      of_masks.Add(std::as_bytes(std::span(block)));
      std::vector<Number> numbers;
      TupleOdometer(size, visits, [&](std::span<const Number> tuple) {
        numbers.insert(numbers.end(), tuple.begin(), tuple.end());
        if (numbers.size() >= 16384)
          of_tuples.Add(std::as_bytes(std::span(numbers))), numbers.clear();
      });
      of_tuples.Add(std::as_bytes(std::span(numbers)));
    }
    masks_digest_expected = of_masks.Result();
    tuples_digest_expected = of_tuples.Result();
    // Evenly over the space, the first rank among them: i * count / samples, without overflow.
    const std::uint64_t samples = Samples();
    for (std::uint64_t i = 0; i < samples; ++i) {
      const Rank rank = i * (count / samples) + i * (count % samples) / samples;
      ranks.push_back(rank);
      if (listed) {
        sampled_masks.push_back(reference_masks[rank]);
        const auto tuple = std::span(reference_tuples).subspan(rank * k, k);
        sampled_tuples.insert(sampled_tuples.end(), tuple.begin(), tuple.end());
      } else {
        Mask mask = 0;
        for (int bit : PlainBitsAt(size, rank)) mask |= Mask{1} << bit;
        sampled_masks.push_back(mask);
        for (int number : PlainTupleAt(size, rank))
          sampled_tuples.push_back(static_cast<Number>(number));
      }
    }
  }
  std::size_t Samples() const { return std::min<std::size_t>(count, RankSamples); }

  Space space;
  std::size_t k, count;
  // The ranks the visits pass.
  combinations::Range visits;
  bool listed, built;
  std::vector<Mask> reference_masks;
  std::vector<Number> reference_tuples;
  GuardedBytes masks, tuples, masks_digest, tuples_digest;
  // Where the visits write their blocks, whose guards the visit rows check.
  GuardedBytes mask_blocks, tuple_blocks;
  // On the portable path, the plain loop, whatever path the visits' consumers take.
  DigestResult masks_digest_expected, tuples_digest_expected;
  std::vector<Rank> ranks;
  std::vector<Mask> sampled_masks;
  std::vector<Number> sampled_tuples;
  GuardedBytes masks_at, tuples_at, rank_of_masks, rank_of_tuples;
};

bool IsFillRow(const std::string& name) {
  return name.ends_with("/Fill") || name.ends_with("/FillAll");
}

// An entry whose pass writes the `bytes` of `out` (none where built NamesOnly) and must leave
// `expected` there; no pass may write beside `out`, or beside `written` where given: what the
// library writes, where the row's result is the suite's own (a visit's digest).
SuiteEntry Row(const GuardedBytes& out, std::size_t bytes, std::span<const std::byte> expected,
               std::int64_t combinations, std::function<std::int64_t()> pass,
               const GuardedBytes* written = nullptr) {
  SuiteEntry entry;
  entry.bytes = bytes;
  entry.combinations = combinations;
  entry.pass = std::move(pass);
  entry.output = out.List();
  entry.expected = expected;
  entry.before = (written ? *written : out).Before();
  entry.after = (written ? *written : out).After();
  return entry;
}

// The rows of one space, in the order of SpaceRows, which names them.
std::vector<SuiteEntry> Rows(SpaceSize size, const std::shared_ptr<SpaceLists>& lists,
                             const LibraryCalls& library, LibraryCalls::Filler& filler) {
  SpaceLists& l = *lists;
  const auto all = static_cast<std::int64_t>(l.count);
  const auto visited = static_cast<std::int64_t>(l.visits.count);
  const auto samples = static_cast<std::int64_t>(l.Samples());
  // The lists' sizes, which a space without lists has none of.
  const std::size_t mask_bytes = l.listed ? l.count * sizeof(Mask) : 0,
                    tuple_bytes = l.listed ? l.count * l.k : 0, digest_bytes = sizeof(DigestResult);
  const auto visit = [path = library.path](const GuardedBytes& out, const auto& call,
                                           const Space& space, combinations::Range range,
                                           auto blocks) {
    Digest digest(path);
    const Rank passed = call(space, range, digest, blocks);
    const DigestResult result = digest.Result();
    std::memcpy(out.List().data(), result.data(), sizeof result);
    return static_cast<std::int64_t>(passed);
  };
  std::vector<SuiteEntry> rows = {
      Row(l.masks, mask_bytes, std::as_bytes(std::span(l.reference_masks)), all,
          [lists, call = library.fill_masks] {
            call(lists->space, lists->masks.As<Mask>());
            return std::int64_t(lists->count);
          }),
      Row(l.masks, mask_bytes, std::as_bytes(std::span(l.reference_masks)), all,
          [lists, &filler, call = library.fill_masks_all] {
            call(filler, lists->space, lists->masks.As<Mask>());
            return std::int64_t(lists->count);
          }),
      Row(
          l.masks_digest, digest_bytes, std::as_bytes(std::span(l.masks_digest_expected)), visited,
          [lists, visit, call = library.visit_masks] {
            return visit(lists->masks_digest, call, lists->space, lists->visits,
                         lists->mask_blocks.As<Mask>());
          },
          &l.mask_blocks),
      Row(l.tuples, tuple_bytes, std::as_bytes(std::span(l.reference_tuples)), all,
          [lists, call = library.fill_tuples] {
            call(lists->space, lists->tuples.As<Number>());
            return std::int64_t(lists->count);
          }),
      Row(l.tuples, tuple_bytes, std::as_bytes(std::span(l.reference_tuples)), all,
          [lists, &filler, call = library.fill_tuples_all] {
            call(filler, lists->space, lists->tuples.As<Number>());
            return std::int64_t(lists->count);
          }),
      Row(
          l.tuples_digest, digest_bytes, std::as_bytes(std::span(l.tuples_digest_expected)),
          visited,
          [lists, visit, call = library.visit_tuples] {
            return visit(lists->tuples_digest, call, lists->space, lists->visits,
                         lists->tuple_blocks.As<Number>());
          },
          &l.tuple_blocks),
      Row(l.masks_at, l.Samples() * sizeof(Mask), std::as_bytes(std::span(l.sampled_masks)),
          samples,
          [lists, call = library.masks_at] {
            call(lists->space, lists->ranks, lists->masks_at.As<Mask>());
            return std::int64_t(lists->ranks.size());
          }),
      Row(l.tuples_at, l.Samples() * l.k, std::as_bytes(std::span(l.sampled_tuples)), samples,
          [lists, call = library.tuples_at] {
            call(lists->space, lists->ranks, lists->tuples_at.As<Number>());
            return std::int64_t(lists->ranks.size());
          }),
      Row(l.rank_of_masks, l.Samples() * sizeof(Rank), std::as_bytes(std::span(l.ranks)), samples,
          [lists, call = library.rank_of_masks] {
            call(lists->space, lists->sampled_masks, lists->rank_of_masks.As<Rank>());
            return std::int64_t(lists->ranks.size());
          }),
      Row(l.rank_of_tuples, l.Samples() * sizeof(Rank), std::as_bytes(std::span(l.ranks)), samples,
          [lists, call = library.rank_of_tuples] {
            call(lists->space, lists->sampled_tuples, lists->rank_of_tuples.As<Rank>());
            return std::int64_t(lists->ranks.size());
          }),
  };
  if (rows.size() != std::size(SpaceRows))
    throw std::logic_error("the rows of a space and their names differ in number");
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].name = SpaceRowName(SpaceRows[i], size);
  for (SuiteEntry& row : rows) {
    if (row.name.ends_with("/FillAll")) row.threads = filler.Threads();
    // The visits are held against the writes of the list they pass on.
    if (row.name.ends_with("/Visit"))
      row.bytes = l.visits.count * (row.name.starts_with("masks") ? sizeof(Mask) : l.k);
    row.calls = row.name.starts_with("ranks");
    if (!l.built) row.pass = UnbuiltPass;
  }
  // Without lists, nothing to fill.
  if (!l.listed) std::erase_if(rows, [](const SuiteEntry& row) { return IsFillRow(row.name); });
  return rows;
}

LibraryCalls::Filler& Filler() {
  // Its threads start here, when the entries are made, before anything is timed.
  static LibraryCalls::Filler filler;
  return filler;
}

}  // namespace

std::uint64_t SpaceBytes(const std::vector<SpaceSize>& spaces) {
  std::uint64_t total = 0;
  for (const SpaceSize& space : spaces) {
    const std::uint64_t bytes = BytesOf(space);
    total = bytes > Most - total ? Most : total + bytes;
  }
  return total;
}

std::string SpaceMemoryProblem(const std::vector<SpaceSize>& spaces,
                               std::optional<std::uint64_t> available) {
  const std::uint64_t needed = SpaceBytes(spaces);
  if (!available || needed <= *available) return {};
  std::string names;
  for (std::size_t i = 0; i < spaces.size(); ++i)
    names += (i == 0                   ? ""
              : i + 1 == spaces.size() ? " and "
                                       : ", ") +
             std::to_string(spaces[i].k) + " of " + std::to_string(spaces[i].n);
  const std::string need =
      needed == Most ? "more bytes than 64 bits count" : Megabytes(needed) + " MB of memory";
  return "the lists of " + names + " and their references need " + need + ", and " +
         Megabytes(*available) + " MB is available.";
}

SpaceFit FitSpaces(const std::vector<SpaceSize>& spaces,
                   const std::function<bool(const std::string& name)>& selected,
                   std::optional<std::uint64_t> available) {
  SpaceFit fit;
  if (!available) return fit;
  std::uint64_t taken = 0;
  for (const SpaceSize& space : spaces) {
    if (!SpaceSelected(space, selected)) continue;
    const std::uint64_t bytes = BytesOf(space);
    if (bytes <= *available - taken)
      taken += bytes;
    else
      fit.listless.push_back(space);
  }
  if (fit.listless.empty()) return fit;
  std::string names;
  for (std::size_t i = 0; i < fit.listless.size(); ++i)
    names += (i == 0                         ? ""
              : i + 1 == fit.listless.size() ? " and "
                                             : ", ") +
             std::to_string(fit.listless[i].k) + " of " + std::to_string(fit.listless[i].n);
  fit.notice = "the fill rows of " + names + " are left out and their visits pass at most " +
               std::to_string(ListlessVisitRanks) +
               " ranks from the middle: " + SpaceMemoryProblem(fit.listless, *available - taken);
  return fit;
}

bool SpaceSelected(SpaceSize size, const std::function<bool(const std::string& name)>& selected) {
  const std::uint64_t count = Space(size.n, size.k).Count();
  bool any = false;
  for (const char* row : SpaceRows) any = any || selected(SpaceRowName(row, size));
  for (const YardstickRow& yardstick : Yardsticks())
    for (std::uint64_t bytes : {count * sizeof(Mask), count * std::uint64_t(size.k)})
      any = any || selected(std::string(yardstick.name) + "/" + std::to_string(bytes));
  return any;
}

std::vector<SuiteEntry> SpaceEntries(const std::vector<SpaceSize>& spaces,
                                     const std::function<bool(const std::string& name)>& selected,
                                     const LibraryCalls& library,
                                     const std::vector<SpaceSize>& listless, std::uint64_t visited,
                                     Build build) {
  std::vector<SuiteEntry> entries;
  // One yardstick of each kind per size of list, over the first list of that size.
  std::set<std::size_t> sizes;
  std::vector<std::shared_ptr<SpaceLists>> kept;
  std::vector<std::pair<std::size_t, std::size_t>> writers;  // size, index of its Fill row
  for (const SpaceSize& size : spaces) {
    const bool listed = std::ranges::find(listless, size) == listless.end();
    // Without lists, a space has no fill rows and no yardsticks to select it.
    bool any = listed && SpaceSelected(size, selected);
    for (const char* row : SpaceRows)
      any = any || (!IsFillRow(row) && selected(SpaceRowName(row, size)));
    if (!any) continue;
    std::shared_ptr<SpaceLists> lists;
    try {
      lists = std::make_shared<SpaceLists>(
          size, listed, listed ? Space(size.n, size.k).All() : ListlessVisitRange(size, visited),
          build);
    } catch (const std::bad_alloc&) {
      throw std::runtime_error("out of memory for the lists of " + std::to_string(size.k) + " of " +
                               std::to_string(size.n) + " and their references (" +
                               Megabytes(BytesOf(size)) + " MB)");
    }
    for (SuiteEntry& row : Rows(size, lists, library, Filler())) {
      if (row.name.ends_with("/Fill")) writers.emplace_back(row.bytes, entries.size());
      entries.push_back(std::move(row));
    }
    kept.push_back(std::move(lists));
  }
  std::vector<SuiteEntry> yardsticks;
  for (const auto& [bytes, index] : writers) {
    if (!sizes.insert(bytes).second) continue;
    for (const YardstickRow& yardstick : Yardsticks()) {
      SuiteEntry entry = YardstickEntry(yardstick.kind, entries[index], library.path);
      // The yardsticks keep the lists they write alive too.
      entry.pass = build == Build::Runnable ? [kept, pass = entry.pass] { return pass(); }
                                            : std::function<std::int64_t()>(UnbuiltPass);
      yardsticks.push_back(std::move(entry));
    }
  }
  entries.insert(entries.end(), yardsticks.begin(), yardsticks.end());
  return entries;
}

}  // namespace combobench::bench
