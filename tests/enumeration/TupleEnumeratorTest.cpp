#include "combobench/enumeration/TupleEnumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__linux__)
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "combobench/enumeration/MaskEnumerator.h"

namespace combobench {
namespace {

class TupleEnumeratorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { count = EnumAllTuples(); }
  static std::int32_t count;
};
std::int32_t TupleEnumeratorTest::count = 0;

TEST_F(TupleEnumeratorTest, ReturnsTheCountOnEveryCall) {
  EXPECT_EQ(count, CombinationCount);
  EXPECT_EQ(EnumAllTuples(), CombinationCount);
}

TEST_F(TupleEnumeratorTest, KnownRecords) {
  const struct {
    std::size_t index;
    TCombination record;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6}},
      {1, {1, 2, 3, 4, 5, 7}},
      {27, {1, 2, 3, 4, 5, 33}},
      {28, {1, 2, 3, 4, 6, 7}},
      {CombinationCount - 1, {28, 29, 30, 31, 32, 33}},
  };
  for (const auto& c : cases) EXPECT_EQ(Combinations[c.index], c.record) << "record " << c.index;
}

TEST_F(TupleEnumeratorTest, RecordsAreAscendingWithinOneToThirtyThreeAndLexicographicallyOrdered) {
  for (std::size_t i = 0; i < Combinations.size(); ++i) {
    const TCombination& record = Combinations[i];
    ASSERT_GE(record[0], 1) << "record " << i;
    ASSERT_LE(record[5], 33) << "record " << i;
    ASSERT_TRUE(std::is_sorted(record.begin(), record.end(), std::less_equal<>()))
        << "record " << i;
    // Strictly increasing order makes every record distinct.
    if (i > 0) {
      ASSERT_LT(Combinations[i - 1], record) << "record " << i;
    }
  }
}

TEST_F(TupleEnumeratorTest, CoversExactlyTheSetOfMasks) {
  auto from_tuples = std::make_unique<TDataList>();
  for (std::size_t i = 0; i < Combinations.size(); ++i) {
    std::uint64_t mask = 0;
    for (std::uint8_t number : Combinations[i]) mask |= std::uint64_t{1} << (number - 1);
    (*from_tuples)[i] = mask;
  }
  std::sort(from_tuples->begin(), from_tuples->end());
  auto masks = std::make_unique<TDataList>();
  EnumAllValues(*masks);
  EXPECT_TRUE(*from_tuples == *masks);
}

#if defined(__linux__)
// Each record must be written by stores into its own six bytes. A wider store (an 8-byte one,
// say) also writes the start of the next record with bytes of its own, which that record's store
// overwrites later, so the finished list shows nothing of it: it is caught while it happens. The
// list's pages are made read-only; the first write into a page faults, and the handler checks
// the bytes just before that page: each must still be unwritten or already hold its final value.
// Then it opens the page and the write goes on. A store reaching into the page from a record
// before it faults before any of its bytes land, so what an earlier, spilling store left in that
// record is still there to see. (A compiler that merged whole records into one store would
// write final values only, and pass.)
namespace guard {
constexpr std::uint8_t Unwritten = 0xEE;  // no record holds that byte
constexpr std::uintptr_t Seen = 64;       // bytes checked before each page: the widest store
const std::uint8_t* expected;
std::uintptr_t list_begin, first_page, end_page, page_size;
volatile std::size_t pages_entered = 0, bytes_foreign = 0, first_foreign = SIZE_MAX;

void OnWrite(int, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (address < first_page || address >= end_page) {
    signal(SIGSEGV, SIG_DFL);  // not ours: fault again, and end as a crash would
    return;
  }
  const std::uintptr_t page = address & ~(page_size - 1);
  const auto* list = reinterpret_cast<const std::uint8_t*>(list_begin);
  for (std::uintptr_t at = page - Seen - list_begin; at < page - list_begin; ++at)
    if (list[at] != Unwritten && list[at] != expected[at]) {
      if (bytes_foreign == 0) first_foreign = at;
      bytes_foreign = bytes_foreign + 1;
    }
  pages_entered = pages_entered + 1;
  mprotect(reinterpret_cast<void*>(page), page_size, PROT_READ | PROT_WRITE);
}
}  // namespace guard

TEST(TupleEnumerator, WritesEachRecordWithinItsOwnSixBytes) {
  using namespace guard;
  EnumAllTuples();
  const auto whole = std::make_unique<TCombinationList>(Combinations);
  expected = whole->front().data();
  page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  list_begin = reinterpret_cast<std::uintptr_t>(Combinations.data());
  first_page = (list_begin + Seen + page_size - 1) & ~(page_size - 1);
  end_page = (list_begin + sizeof Combinations) & ~(page_size - 1);
  const std::size_t pages = (end_page - first_page) / page_size;
  std::memset(Combinations.data(), Unwritten, sizeof Combinations);

  struct sigaction on_write = {}, previous = {};
  on_write.sa_sigaction = OnWrite;
  on_write.sa_flags = SA_SIGINFO;
  sigemptyset(&on_write.sa_mask);
  ASSERT_EQ(sigaction(SIGSEGV, &on_write, &previous), 0);
  ASSERT_EQ(mprotect(reinterpret_cast<void*>(first_page), end_page - first_page, PROT_READ), 0);
  const std::int32_t count = EnumAllTuples();
  mprotect(reinterpret_cast<void*>(first_page), end_page - first_page, PROT_READ | PROT_WRITE);
  sigaction(SIGSEGV, &previous, nullptr);

  EXPECT_EQ(count, CombinationCount);
  EXPECT_EQ(pages_entered, pages) << "every guarded page is written once";
  EXPECT_EQ(bytes_foreign, 0u) << "byte " << first_foreign % sizeof(TCombination) << " of record "
                               << first_foreign / sizeof(TCombination)
                               << " held a value not its own before its store";
  EXPECT_TRUE(Combinations == *whole);
}
#endif

}  // namespace
}  // namespace combobench
