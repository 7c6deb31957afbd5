#include "combobench/enumeration/TupleEnumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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

}  // namespace
}  // namespace combobench
