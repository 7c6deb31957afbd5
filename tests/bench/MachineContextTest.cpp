/*
 * Checks the key and value pairs that MachineContext makes from a Machine, once with the fields
 * filled in by hand and once with an empty one. Both tests go through ContextOf, which turns the
 * pairs into a map for lookup by key and fails the test if a key repeats.
 */
#include "combobench/bench/MachineContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace combobench::bench {
namespace {

std::map<std::string, std::string> ContextOf(const Machine& machine) {
  const auto pairs = MachineContext(machine);
  const std::map<std::string, std::string> context(pairs.begin(), pairs.end());
  // The map keeps one entry per key, so a repeated key makes it smaller than the list. ASSERT_EQ
  // cannot stand here, as it needs a function returning void.
  EXPECT_EQ(context.size(), pairs.size()) << "a key given twice";
  return context;
}

TEST(MachineContext, SaysWhatTheProbeFoundUsableCpusApartFromOnlineOnes) {
  // Pinned to one CPU of eight: the context must not confuse the two.
  const auto context = ContextOf({.cpu_model = "Probe CPU",
                                  .logical_processors = 8,
                                  .usable_processors = 1,
                                  .caches = {{1, Cache::Kind::Data, 48 << 10},
                                             {1, Cache::Kind::Instruction, 32 << 10},
                                             {3, Cache::Kind::Unified, 32 << 20}},
                                  .operating_system = "Linux 6.1.0 x86_64",
                                  .keeps_load_average = true});
  EXPECT_EQ(context.at("combobench_cpu_model"), "Probe CPU");
  EXPECT_EQ(context.at("combobench_logical_cpus"), "8");
  EXPECT_EQ(context.at("combobench_usable_cpus"), "1");
  // Sizes are given in bytes and shown in KiB at every level: 32 << 20 bytes reads 32768 KiB, not
  // 32 MiB.
  EXPECT_EQ(context.at("combobench_caches"), "L1d 48 KiB, L1i 32 KiB, L3 32768 KiB");
  EXPECT_EQ(context.at("combobench_kernel"), "Linux 6.1.0 x86_64");
  EXPECT_FALSE(context.at("combobench_compiler").empty());
  EXPECT_FALSE(context.contains("combobench_load_average")) << "the summary gives the figure";
}

TEST(MachineContext, WhatTheProbeCouldNotFindIsUnknown) {
  const auto context = ContextOf({});
  EXPECT_EQ(context.at("combobench_cpu_model"), "unknown");
  EXPECT_EQ(context.at("combobench_caches"), "unknown");
  EXPECT_EQ(context.at("combobench_kernel"), "unknown");
  EXPECT_EQ(context.at("combobench_load_average"), "not available: the system keeps none");
}

}  // namespace
}  // namespace combobench::bench
