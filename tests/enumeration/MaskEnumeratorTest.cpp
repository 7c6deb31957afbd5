/*
 * Checks the list of masks with six of bits 0 to 32 set: its first and last entries, its order,
 * and the index at which each higher bit first appears. One list is built for the suite and only
 * read by its tests. The last test builds two lists of its own over different old contents and
 * compares them.
 */
#include "combobench/enumeration/MaskEnumerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace combobench {
namespace {

// Both ends are included, so Bits(27, 32) sets six bits.
constexpr std::uint64_t Bits(int low, int high) {
  std::uint64_t mask = 0;
  for (int bit = low; bit <= high; ++bit) mask |= std::uint64_t{1} << bit;
  return mask;
}

constexpr std::int64_t Binomial(int n, int k) {
  std::int64_t result = 1;
  // After step i the result is the binomial of n - k + i over i, so the division leaves no
  // remainder: for 7 over 6 it runs 2, 3, 4, 5, 6, 7.
  for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
  return result;
}

class MaskEnumeratorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    masks = std::make_unique<TDataList>();
    EnumAllValues(*masks);
  }
  static void TearDownTestSuite() { masks.reset(); }

  static std::unique_ptr<TDataList> masks;
};
std::unique_ptr<TDataList> MaskEnumeratorTest::masks;

TEST_F(MaskEnumeratorTest, StartsWithTheSmallestMasksInAscendingOrder) {
  EXPECT_THAT(std::vector<std::uint64_t>(masks->begin(), masks->begin() + 8),
              ::testing::ElementsAre(63, 95, 111, 119, 123, 125, 126, 159));
}

TEST_F(MaskEnumeratorTest, EndsWithTheHighestSixOfBitsZeroToThirtyTwo) {
  EXPECT_EQ(masks->back(), Bits(27, 32));
}

TEST_F(MaskEnumeratorTest, EveryEntryIsACombinationAndTheyStrictlyAscend) {
  for (std::size_t i = 0; i < masks->size(); ++i) {
    const std::uint64_t mask = (*masks)[i];
    ASSERT_EQ(std::popcount(mask), 6) << "entry " << i;
    ASSERT_EQ(mask >> 33, 0u) << "entry " << i;
    if (i > 0) {
      ASSERT_LT((*masks)[i - 1], mask) << "entry " << i;
    }
  }
}

TEST_F(MaskEnumeratorTest, FirstMaskHoldingBitBStandsAtBinomialBSix) {
  // Masks using only bits below b come first, and there are C(b, 6) of them. For bit 8 that is 28:
  // entry 27 is 252 (bits 2 to 7) and entry 28 is 287 (bits 0 to 4 and 8).
  for (int bit = 6; bit <= 32; ++bit) {
    const auto index = static_cast<std::size_t>(Binomial(bit, 6));
    SCOPED_TRACE(bit);
    EXPECT_EQ((*masks)[index], Bits(0, 4) | std::uint64_t{1} << bit);
    EXPECT_EQ((*masks)[index - 1] >> bit, 0u);
  }
}

TEST(MaskEnumerator, PreviousContentsDoNotMatter) {
  auto from_zeros = std::make_unique<TDataList>();
  auto from_garbage = std::make_unique<TDataList>();
  for (std::size_t i = 0; i < from_garbage->size(); ++i)
    (*from_garbage)[i] = 0x9E3779B97F4A7C15u * (i + 1);
  EnumAllValues(*from_zeros);
  EnumAllValues(*from_garbage);
  EXPECT_TRUE(*from_zeros == *from_garbage);
}

}  // namespace
}  // namespace combobench
