#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace combobench::bench {

// Whether an environment setting says yes: "1", "true", "yes" or "on", in any case. Null (unset),
// empty, "0", "false", "no", "off" and anything else say no.
bool IsTrueSetting(const char* value);

// Whether --benchmark_filter=`filter` selects a benchmark named `name`, as Google Benchmark
// matches it (the name with "/real_time", an extended regular expression searched for; a leading
// '-' negates; empty or "all" selects everything). Throws std::regex_error on a bad pattern.
std::function<bool(const std::string& name)> FilterSelects(const std::string& filter);

// The value of the last "--<flag>=value" among `args`, as Google Benchmark reads it; nothing
// where the flag is absent.
std::optional<std::string> FlagValue(const std::vector<std::string>& args, std::string_view flag);

// Checks the Google Benchmark flags the suite relies on before Google Benchmark sees them, some
// of which it would accept and then measure nothing, or abort on: the filter is a valid regular
// expression, repetitions a whole number from 1 to 1,000,000, formats console, json or csv, and
// the output file name not empty; and the suite's own: --combobench_summary_format json, csv or
// md, --combobench_summary_out not empty, --combobench_curve true or false. Returns one sentence
// naming the bad value, empty when all are fine.
std::string CheckArguments(const std::vector<std::string>& args);

}  // namespace combobench::bench
