#include "combobench/bench/Yardsticks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "combobench/bench/Entry.h"
#include "combobench/common/ThreadTeam.h"
#include "combobench/platform/Processors.h"
#include "combobench/strategies/StoreLoop.h"

namespace combobench::bench {
namespace {

void Memset(std::span<std::byte> bytes, VectorPath) {
  std::memset(bytes.data(), std::to_integer<int>(YardstickByte), bytes.size());
}

// A thread per usable CPU, the caller among them; created on first use, after the suite has
// raised its thread's priority, which they inherit. They spin between passes only where each has
// a CPU of its own.
ThreadTeam& Team() {
  static ThreadTeam team(
      std::clamp(UsableProcessors(), 1, ThreadTeam::MaxThreads),
      UsableProcessors() > 1 ? ThreadTeam::DefaultSpin : std::chrono::nanoseconds::zero());
  return team;
}

int TeamThreads() { return Team().Threads(); }

// What each thread of the all-CPU store loop reads: kept between passes and rewritten only where
// it changed, with the job that reads it, so that the threads find both in their own caches. Read
// from the caller's stack, they came from the caller's cache at every pass, which cost a
// parallel fill of the library about 0.6 us on 15 CPUs, until its filler kept them too.
struct StoreCall {
  std::byte* data = nullptr;
  std::size_t size = 0, part = 0;
  VectorPath path = VectorPath::Portable;
  friend bool operator==(const StoreCall&, const StoreCall&) = default;
};
StoreCall& KeptStoreCall() {
  static StoreCall call;
  return call;
}
const std::function<void(int)>& StoreJob() {
  static const std::function<void(int)> job = [](int i) {
    const StoreCall& call = KeptStoreCall();
    const std::size_t from = std::min(call.size, call.part * static_cast<std::size_t>(i));
    StoreLoop(std::span(call.data + from, std::min(call.part, call.size - from)), call.path);
  };
  return job;
}

// The store loop on every usable CPU: a part of whole cache lines each (the last the rest), as
// a strategy on as many threads would split its list.
void StoreLoopAllCpus(std::span<std::byte> bytes, VectorPath path) {
  ThreadTeam& team = Team();
  const auto parts = static_cast<std::size_t>(team.Threads());
  constexpr std::size_t Line = 64;
  const std::size_t part = ((bytes.size() + parts - 1) / parts + Line - 1) / Line * Line;
  const StoreCall call = {bytes.data(), bytes.size(), part, path};
  if (!(KeptStoreCall() == call)) KeptStoreCall() = call;
  team.Run(team.Threads(), StoreJob());
}

constexpr YardstickRow Table[] = {
    {Yardstick::Memset, "memset", "memset's", 1, &Memset},
    {Yardstick::Store, "store", "a plain loop of the widest stores'", 1, &StoreLoop},
    {Yardstick::StoreAllCpus, "store_all", "that loop on every usable CPU at once", 2,
     &StoreLoopAllCpus, &TeamThreads, Yardstick::Store},
};
static_assert(std::size(Table) == YardstickCount, "a row for every yardstick");
constexpr bool InOrder() {
  for (std::size_t i = 0; i < std::size(Table); ++i)
    if (Index(Table[i].kind) != i) return false;
  return true;
}
static_assert(InOrder(), "the rows in the order of Yardstick");

}  // namespace

std::span<const YardstickRow> Yardsticks() { return Table; }

const YardstickRow& RowOf(Yardstick yardstick) { return Table[Index(yardstick)]; }

bool HeldAgainst(const Entry& entry, Yardstick yardstick) {
  if (entry.calls) return false;
  if (entry.yardstick) return Index(*entry.yardstick) > Index(yardstick);
  return entry.threads >= RowOf(yardstick).min_threads;
}

SuiteEntry YardstickEntry(Yardstick yardstick, const SuiteEntry& workload, VectorPath path) {
  const YardstickRow& row = RowOf(yardstick);
  const std::span<std::byte> bytes = workload.output;
  SuiteEntry entry;
  // From the workload's size, which an entry built for listing has without a list.
  entry.name = std::string(row.name) + "/" + std::to_string(workload.bytes);
  entry.bytes = workload.bytes;
  entry.yardstick = yardstick;
  entry.combinations = workload.combinations;
  if (row.threads != nullptr) entry.threads = row.threads();
  entry.pass = [bytes, path, write = row.write] {
    write(bytes, path);
    return std::int64_t(bytes.size());
  };
  entry.output = bytes;
  entry.before = workload.before;
  entry.after = workload.after;
  return entry;
}

std::string YardstickNames() {
  std::string names;
  for (const YardstickRow& row : Table) {
    if (!names.empty()) names += ',';
    names += row.name;
  }
  return names;
}

std::string YardstickByteName() {
  char name[5];
  std::snprintf(name, sizeof name, "0x%02x", std::to_integer<unsigned>(YardstickByte));
  return name;
}

}  // namespace combobench::bench
