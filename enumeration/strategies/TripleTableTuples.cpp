/*
 * Writes a range of the tuple list in runs that share their first three numbers, each run being
 * the tail end of one table of triples with those numbers ORed in. TripleTableRange chooses the
 * fill by vector path, and the loop nest is common to them all.
 */
#include "combobench/strategies/TripleTable.h"

#include <array>
#include <cstddef>

#include "TupleTable.h"

namespace combobench {
namespace {

using namespace tuple_table;

constexpr auto TripleCount = Binomial(33, 3);

// Records (0, 0, 0, d, e, f) for every d < e < f in 1..33, in lexicographic order.
alignas(64) constexpr auto Tails = [] {
  std::array<std::uint8_t, TripleCount * 6 + Overread> tails{};
  int k = 0;
  for (int d = 1; d <= 31; ++d)
    for (int e = d + 1; e <= 32; ++e)
      for (int f = e + 1; f <= 33; ++f, ++k) {
        tails[k * 6 + 3] = std::uint8_t(d);
        tails[k * 6 + 4] = std::uint8_t(e);
        tails[k * 6 + 5] = std::uint8_t(f);
      }
  return tails;
}();

// Index of the first triple whose first number is d: those under a smaller first number.
constexpr std::int64_t TripleStart(int d) {
  // For d = 3 the sum is C(32, 2) + C(31, 2) = 496 + 465 = 961.
  std::int64_t start = 0;
  for (int i = 1; i < d; ++i) start += Binomial(33 - i, 2);
  return start;
}

using Traits = ListTraits<TCombinationList>;

template <class Writer>
COMBOBENCH_FORCE_INLINE void FillRange(TCombinationList& list, Split from, Split to, Writer write) {
  std::uint8_t* const begin = list.front().data();
  std::uint8_t* out = begin + 6 * Traits::Index(from);
  const std::uint8_t* limit = begin + 6 * Traits::Index(to);
  for (int a = from.outer; a <= to.outer && a <= 28; ++a)
    for (int b = a == from.outer ? from.inner : a + 1; b <= 29; ++b) {
      // Ends the fill before the first record of `to`, which may belong to another thread's range.
      if (Split{a, b} >= to) return;
      for (int c = b + 1; c <= 30; ++c) {
        // The fourth byte stays 0 so that OR keeps the d held in the table's record.
        const std::uint32_t head =
            std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16;
        const auto size = static_cast<std::size_t>(6 * Binomial(33 - c, 3));
        write(out, &Tails[6 * TripleStart(c + 1)], head, size, limit);
        out += size;
      }
    }
}

void FillPortable(TCombinationList& list, Split from, Split to) {
  FillRange(list, from, to, WritePortable<3>);
}

#if COMBOBENCH_HAS_X86_VECTORS
// FillRange has no target attribute of its own; forced inline here, its loop is compiled for AVX2
// together with the writer.
COMBOBENCH_TARGET_AVX2 void FillAvx2(TCombinationList& list, Split from, Split to) {
  FillRange(list, from, to, WriteAvx2<3>);
}

COMBOBENCH_TARGET_AVX512 void FillAvx512(TCombinationList& list, Split from, Split to) {
  FillRange(list, from, to, WriteAvx512<3>);
}
#endif

}  // namespace

void TripleTableRange(TCombinationList& list, Split from, Split to, VectorPath path) {
  // Without x86 vector support the last two entries are null, and Dispatch throws instead of
  // calling them.
  const Variants<TCombinationList&, Split, Split> variants = {
      &FillPortable, COMBOBENCH_X86_ONLY(&FillAvx2), COMBOBENCH_X86_ONLY(&FillAvx512)};
  Dispatch(path, variants, list, from, to);
}

}  // namespace combobench
