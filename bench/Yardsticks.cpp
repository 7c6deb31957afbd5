#include "combobench/bench/Yardsticks.h"

#include <cstring>

#include "combobench/bench/Entry.h"
#include "combobench/strategies/StoreLoop.h"

namespace combobench::bench {
namespace {

void Memset(std::span<std::byte> bytes, VectorPath) { std::memset(bytes.data(), 0, bytes.size()); }

constexpr YardstickRow Table[] = {
    {Yardstick::Memset, "memset", "memset's", 1, &Memset},
    {Yardstick::Store, "store", "a plain loop of the widest stores'", 1, &StoreLoop},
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
  if (entry.yardstick) return Index(*entry.yardstick) > Index(yardstick);
  return entry.threads >= RowOf(yardstick).min_threads;
}

SuiteEntry YardstickEntry(Yardstick yardstick, const SuiteEntry& workload, VectorPath path) {
  const YardstickRow& row = RowOf(yardstick);
  const std::span<std::byte> bytes = workload.output;
  SuiteEntry entry;
  entry.name = std::string(row.name) + "/" + std::to_string(bytes.size());
  entry.bytes = bytes.size();
  entry.yardstick = yardstick;
  entry.combinations = workload.combinations;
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

}  // namespace combobench::bench
