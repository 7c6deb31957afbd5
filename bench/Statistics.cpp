/*
 * Median-based statistics: distances from the median give a spread, the spread scales to a
 * standard error, and two such errors combine into a ratio's.
 */
#include "combobench/bench/Statistics.h"

#include <algorithm>
#include <cmath>

namespace combobench::bench {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  // Nothing before middle exceeds it, so the largest there is the lower central value: {4, 1, 3,
  // 2} gives (3 + 2) / 2 = 2.5.
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

double MedianAbsoluteDeviation(const std::vector<double>& values) {
  const double center = Median(values);
  std::vector<double> deviations;
  deviations.reserve(values.size());
  for (double value : values) deviations.push_back(std::abs(value - center));
  return Median(std::move(deviations));
}

std::optional<double> StandardErrorOfMedian(double mad, int n) {
  if (n < 2) return std::nullopt;
  return MedianErrorPerSigma * SigmaPerMad * mad / std::sqrt(double(n));
}

std::optional<Ratio> RatioOf(double numerator, std::optional<double> numerator_error,
                             double denominator, std::optional<double> denominator_error) {
  // Negated so that a NaN denominator is refused too.
  if (!(denominator > 0)) return std::nullopt;
  Ratio ratio{numerator / denominator, std::nullopt};
  // Relative errors combine in quadrature: 3% and 4% give 5% of the ratio. A zero numerator would
  // divide by zero, so the ratio then carries no error.
  if (numerator_error && denominator_error && numerator > 0)
    ratio.error =
        ratio.value * std::hypot(*numerator_error / numerator, *denominator_error / denominator);
  return ratio;
}

}  // namespace combobench::bench
