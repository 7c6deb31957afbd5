#include "combobench/bench/Arguments.h"

#include <gtest/gtest.h>

namespace combobench::bench {
namespace {

TEST(CheckArguments, NamesTheBadValueOrAcceptsWhatGoogleBenchmarkMeasures) {
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--benchmark_filter=masks", "--benchmark_repetitions=20", "--benchmark_format=json",
        "--benchmark_out=r.json", "--benchmark_out_format=csv"},
       ""},
      {{"--benchmark_filter=-memset"}, ""},                              // a negative filter
      {{"--benchmark_repetitions=0", "--benchmark_repetitions=3"}, ""},  // the last one counts
      {{"--benchmark_filter=mask(s"},
       "--benchmark_filter=mask(s is not a valid regular expression"},
      {{"--benchmark_repetitions=0"},
       "--benchmark_repetitions=0 must be a whole number from 1 to 1000000."},
      {{"--benchmark_repetitions=-1"}, "--benchmark_repetitions=-1 must be"},
      {{"--benchmark_repetitions=2x"}, "--benchmark_repetitions=2x must be"},
      {{"--benchmark_repetitions="}, "--benchmark_repetitions= must be"},
      {{"--benchmark_format=bogus"},
       "--benchmark_format=bogus is not a format: use console, json or csv."},
      {{"--benchmark_out_format=xml"}, "--benchmark_out_format=xml is not a format"},
      {{"--benchmark_out="}, "--benchmark_out= needs a file name."},
  };
  for (const auto& c : cases) {
    const std::string problem = CheckArguments(c.args);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.args.front();
    } else {
      EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << c.args.front();
    }
  }
}

}  // namespace
}  // namespace combobench::bench
