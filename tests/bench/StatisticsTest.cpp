/*
 * Holds the median, the spread about it, the standard error and the ratio of two values against
 * tables of known answers. The tests follow the order in which the figures feed one another: the
 * deviation needs a median, the error a deviation, the ratio two values with their errors.
 */
#include "combobench/bench/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace combobench::bench {
namespace {

// Literal tables, worked by hand, as Google Benchmark's statistics_gtest.cc has them.
TEST(Statistics, Median) {
  // Input may come in any order, and an empty list gives 0. An even count takes the mean of the
  // middle two: the last case sorts to -1 0.5 2 3 5 7, so (2 + 3) / 2 = 2.5.
  const struct {
    std::vector<double> values;
    double median;
  } cases[] = {
      {{}, 0},
      {{42}, 42},
      {{42, 42, 42, 42}, 42},
      {{1, 2, 3}, 2},
      {{3, 1, 2}, 2},
      {{1, 2, 3, 4}, 2.5},
      {{4, 1, 3, 2}, 2.5},
      {{1, 2, 3, 4, 100}, 3},
      {{-1, 5, 0.5, 7, 2, 3}, 2.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Median(c.values), c.median) << c.values.size();
}

TEST(Statistics, MedianAbsoluteDeviationIsCentredOnTheMedian) {
  // In the last case the median is 104.5 and the fifth and sixth smallest deviations are both 2.5;
  // the outlier's 395.5 has no effect.
  const struct {
    std::vector<double> values;
    double mad;
  } cases[] = {
      {{}, 0},
      {{42}, 0},
      {{42, 42, 42, 42}, 0},
      {{1, 2, 3}, 1},
      {{1, 2, 3, 4}, 1},  // deviations 1.5 0.5 0.5 1.5
      // One slow repetition: about the mean (22) the deviations' median would be 20.
      {{1, 2, 3, 4, 100}, 1},
      {{100, 101, 102, 103, 104, 105, 106, 107, 108, 500}, 2.5},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(MedianAbsoluteDeviation(c.values), c.mad) << c.values.size();
}

TEST(Statistics, StandardErrorOfAMedian) {
  // The error falls with the square root of n: 100 repetitions divide by 10.
  const struct {
    double mad;
    int n;
    double error;
  } cases[] = {
      {2, 4, 1.2533 * 1.4826 * 2 / 2},
      {1, 9, 1.2533 * 1.4826 / 3},
      {0, 10, 0},
      {3, 100, 1.2533 * 1.4826 * 3 / 10},
  };
  for (const auto& c : cases) {
    const auto error = StandardErrorOfMedian(c.mad, c.n);
    ASSERT_TRUE(error) << c.n;
    EXPECT_NEAR(*error, c.error, 1e-12) << c.n;
  }
  EXPECT_FALSE(StandardErrorOfMedian(2, 1)) << "one repetition has no spread";
  EXPECT_FALSE(StandardErrorOfMedian(2, 0));
}

TEST(Statistics, RatioAndItsUncertainty) {
  // Relative errors add in quadrature: 0 and 10 / 200 give 5 % of 0.25, or 0.0125. An unknown
  // error on either side leaves the ratio known and its error empty.
  const struct {
    double a;
    std::optional<double> a_error;
    double b;
    std::optional<double> b_error;
    double ratio;
    std::optional<double> error;
  } cases[] = {
      // 3 % and 4 % relative errors make 5 %.
      {300, 9, 100, 4, 3, 0.15},
      {50, 0, 200, 10, 0.25, 0.0125},
      {100, 0, 100, 0, 1, 0},
      {100, std::nullopt, 100, 1, 1, std::nullopt},
      {100, 1, 50, std::nullopt, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto ratio = RatioOf(c.a, c.a_error, c.b, c.b_error);
    ASSERT_TRUE(ratio) << c.a << "/" << c.b;
    EXPECT_DOUBLE_EQ(ratio->value, c.ratio) << c.a << "/" << c.b;
    ASSERT_EQ(ratio->error.has_value(), c.error.has_value()) << c.a << "/" << c.b;
    if (c.error) {
      EXPECT_NEAR(*ratio->error, *c.error, 1e-12) << c.a << "/" << c.b;
    }
  }
  EXPECT_FALSE(RatioOf(1, 0, 0, 0)) << "nothing to hold it against";
  EXPECT_FALSE(RatioOf(1, 0, -1, 0));
}

}  // namespace
}  // namespace combobench::bench
