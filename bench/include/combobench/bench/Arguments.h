#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace combobench::bench {

// Whether an environment setting says yes: "1", "true", "yes" or "on", in any case. Null (unset),
// empty, "0", "false", "no", "off" and anything else say no.
bool IsTrueSetting(const char* value);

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
