#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "combobench/bench/Entry.h"

namespace combobench::bench::testing {

// All that a listing and the summary read of each entry: everything but its pass and its lists.
inline auto Listed(const std::vector<SuiteEntry>& entries) {
  std::vector<
      std::tuple<std::string, std::size_t, std::optional<Yardstick>, int, std::int64_t, bool>>
      listed;
  for (const SuiteEntry& entry : entries)
    listed.emplace_back(entry.name, entry.bytes, entry.yardstick, entry.threads, entry.combinations,
                        entry.calls);
  return listed;
}

// Entries built NamesOnly: the same as `runnable`, with no list to write and no pass to run.
inline void ExpectListedAlike(const std::vector<SuiteEntry>& names_only,
                              const std::vector<SuiteEntry>& runnable) {
  EXPECT_EQ(Listed(names_only), Listed(runnable));
  for (const SuiteEntry& entry : names_only) {
    EXPECT_TRUE(entry.output.empty()) << entry.name;
    EXPECT_THROW(entry.pass(), std::logic_error) << entry.name;
  }
}

}  // namespace combobench::bench::testing
