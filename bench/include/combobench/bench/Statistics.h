#pragma once

#include <optional>
#include <vector>

namespace combobench::bench {

// The figures the summary draws from repetitions, as bench/compare_runs.py draws them too.

// The middle value; the mean of the two middle ones for an even count; 0 for none.
double Median(std::vector<double> values);

// The median of the distances from the median: the spread of the repetitions, robust to the odd
// one that a page fault or a preemption made many times slower, which the standard deviation is
// not. 0 for none.
double MedianAbsoluteDeviation(const std::vector<double>& values);

// For normal samples: sigma is 1.4826 times the median absolute deviation, and the median's
// standard error 1.2533 sigma / sqrt(n).
inline constexpr double SigmaPerMad = 1.4826;
inline constexpr double MedianErrorPerSigma = 1.2533;

// The standard error of a median of `n` repetitions whose median absolute deviation is `mad`;
// none below two repetitions.
std::optional<double> StandardErrorOfMedian(double mad, int n);

// A ratio of two measured figures and its uncertainty: their relative errors added in
// quadrature. No uncertainty where either has none; no ratio where the denominator is not
// positive.
struct Ratio {
  double value = 0;
  std::optional<double> error;
};
std::optional<Ratio> RatioOf(double numerator, std::optional<double> numerator_error,
                             double denominator, std::optional<double> denominator_error);

}  // namespace combobench::bench
