#include "combobench/bench/MachineContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace combobench::bench {
namespace {

TEST(MachineContext, SaysWhatTheProbeFoundUsableCpusApartFromOnlineOnes) {
  // Pinned to one CPU of eight: the context must not confuse the two.
  const MachineFacts facts{"Probe CPU", 8, 1, "L1d 48K", "Linux 6.1 x86_64", "GCC 12"};
  const auto pairs = MachineContext(facts);
  const std::map<std::string, std::string> context(pairs.begin(), pairs.end());
  EXPECT_EQ(context.size(), pairs.size()) << "a key given twice";
  EXPECT_EQ(context.at("combobench_cpu_model"), "Probe CPU");
  EXPECT_EQ(context.at("combobench_logical_cpus"), "8");
  EXPECT_EQ(context.at("combobench_usable_cpus"), "1");
  EXPECT_EQ(context.at("combobench_caches"), "L1d 48K");
  EXPECT_EQ(context.at("combobench_kernel"), "Linux 6.1 x86_64");
  EXPECT_EQ(context.at("combobench_compiler"), "GCC 12");
}

TEST(MachineContext, TheProbeFindsAtLeastOneUsableCpuAmongTheOnlineOnes) {
  const MachineFacts facts = ProbeMachine();
  EXPECT_GE(facts.usable_cpus, 1);
  EXPECT_LE(facts.usable_cpus, facts.logical_cpus);
  EXPECT_FALSE(facts.cpu_model.empty());
  EXPECT_FALSE(facts.compiler.empty());
}

}  // namespace
}  // namespace combobench::bench
