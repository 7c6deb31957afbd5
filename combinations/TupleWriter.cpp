#include <algorithm>
#include <mutex>

#include "Ranking.h"
#include "TupleTable.h"
#include "combobench/combinations/detail/Writers.h"

namespace combobench::combinations::detail {

TupleTails::TupleTails(int n, int k)
    : n_(n),
      k_(k),
      low_(std::min(k, 3)),
      records_(static_cast<std::size_t>(Binomial(n - (k - low_), low_))) {
  // The tails of `low_` numbers above the least last prefix number, k - 3, in lexicographic
  // order, as an odometer whose digit i runs up to n - (low_ - 1 - i).
  const int high = k - low_;
  bytes_.assign(records_ * static_cast<std::size_t>(k) + Overread, 0);
  int tail[3];
  for (int i = 0; i < low_; ++i) tail[i] = high + 1 + i;
  for (std::size_t record = 0; record < records_; ++record) {
    for (int i = 0; i < low_; ++i)
      bytes_[record * static_cast<std::size_t>(k) + static_cast<std::size_t>(high + i)] =
          static_cast<Number>(tail[i]);
    int i = low_ - 1;
    while (i >= 0 && tail[i] == n - (low_ - 1 - i)) --i;
    if (i < 0) break;
    ++tail[i];
    for (int j = i + 1; j < low_; ++j) tail[j] = tail[j - 1] + 1;
  }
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

// Where a writer stands, and what it writes from.
struct Position {
  int n, k, high;
  Rank offset;
  Number* prefix;
  Number* pattern;
  const TupleTails* tails;
};

// Moves the prefix on to the next in lexicographic order (there is one), as an odometer whose
// digit i runs up to n - k + 1 + i, and sets the pattern's bytes of the digits that changed.
void NextPrefix(Position& at) {
  int i = at.high - 1;
  while (at.prefix[i] == at.n - at.k + 1 + i) --i;
  ++at.prefix[i];
  for (int j = i + 1; j < at.high; ++j) at.prefix[j] = static_cast<Number>(at.prefix[j - 1] + 1);
  for (int j = i; j < at.high; ++j)
    for (int byte = j; byte < at.k + 64; byte += at.k) at.pattern[byte] = at.prefix[j];
}

// Writes `records` tuples at `out`, run by run; `write(out, tails, pattern, size, limit, k)`
// writes one run of `size` bytes.
template <class Writer>
COMBOBENCH_FORCE_INLINE void WriteRuns(Position& at, Number* out, std::size_t records,
                                       Writer write) {
  const auto k = static_cast<std::size_t>(at.k);
  const Number* const limit = out + records * k;
  while (records > 0) {
    // Without a prefix (k <= 3) there is one run, the whole space.
    const int last = at.high > 0 ? at.prefix[at.high - 1] : 0;
    const Rank run = Binomial(at.n - last, at.k - at.high);
    if (at.offset == run) {  // moved on only when more is asked, so never past the last run
      NextPrefix(at);
      at.offset = 0;
      continue;
    }
    const auto part = static_cast<std::size_t>(std::min<Rank>(run - at.offset, records));
    write(out, at.tails->Run(last) + at.offset * k, at.pattern, part * k, limit, at.k);
    out += part * k;
    records -= part;
    at.offset += part;
  }
}

void WritePortablePath(Position& at, Number* out, std::size_t records) {
  WriteRuns(at, out, records, [](auto... run) { WritePortable(run...); });
}

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 void WriteAvx2Path(Position& at, Number* out, std::size_t records) {
  WriteRuns(at, out, records, [](auto... run) COMBOBENCH_TARGET_AVX2 { WriteAvx2(run...); });
}

COMBOBENCH_TARGET_AVX512 void WriteAvx512Path(Position& at, Number* out, std::size_t records) {
  WriteRuns(at, out, records, [](auto... run) COMBOBENCH_TARGET_AVX512 { WriteAvx512(run...); });
}
#endif

}  // namespace

TupleWriter::TupleWriter(const Space& space, VectorPath path)
    : n_(space.N()), k_(space.K()), high_(std::max(space.K() - 3, 0)), path_(path) {
  RequireSupported(path);
  tails_ = TupleTails::For(n_, k_);
  Seek(0);
}

void TupleWriter::Pattern(int from) {
  for (int j = from; j < high_; ++j)
    for (int byte = j; byte < k_ + 64; byte += k_) pattern_[byte] = prefix_[j];
}

void TupleWriter::Seek(Rank rank) {
  Number tuple[Space::MaxN] = {};
  LexTuple(n_, k_, rank, tuple);
  std::copy(tuple, tuple + high_, prefix_.begin());
  Pattern(0);
  // The tail's place among the tails above the prefix's last number.
  const int last = high_ > 0 ? tuple[high_ - 1] : 0;
  Number tail[3];
  for (int i = 0; i < k_ - high_; ++i) tail[i] = static_cast<Number>(tuple[high_ + i] - last);
  offset_ = LexRank(n_ - last, k_ - high_, tail);
}

void TupleWriter::Write(std::span<Number> out) {
  Position at = {n_, k_, high_, offset_, prefix_.data(), pattern_.data(), tails_.get()};
  const std::size_t records = out.size() / static_cast<std::size_t>(k_);
#if COMBOBENCH_HAS_X86_VECTORS
  if (path_ == VectorPath::Avx512) {
    WriteAvx512Path(at, out.data(), records);
  } else if (path_ == VectorPath::Avx2) {
    WriteAvx2Path(at, out.data(), records);
  } else {
    WritePortablePath(at, out.data(), records);
  }
#else
  WritePortablePath(at, out.data(), records);
#endif
  offset_ = at.offset;
}

Rank TupleWriter::RunIndex(Rank rank) const {
  const int low = k_ - high_;
  if (rank == Binomial(n_, k_)) return Binomial(n_ - low, high_);
  if (high_ == 0) return 0;
  Number tuple[Space::MaxN] = {};
  LexTuple(n_, k_, rank, tuple);
  return LexRank(n_ - low, high_, tuple);
}

}  // namespace combobench::combinations::detail
