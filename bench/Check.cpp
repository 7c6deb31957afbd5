#include "combobench/bench/Check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace combobench::bench {
namespace {

// Fills `bytes` with a pattern whose every byte has its top bit set, which no word or tuple
// number has, nor a mask's highest byte below 64 numbers (a mask of 64 may, by chance, at some
// entry of one round's pattern and not the next's); `seed` shifts it. Its period is 128 bytes,
// laid in copies: the curve's lists reach 260 MB.
void Poison(std::span<std::byte> bytes, unsigned seed) {
  if (bytes.empty()) return;
  std::array<std::byte, 128> block;
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = std::byte(0x80 | ((i + 37u * seed) & 0x7F));
  // Then what is laid so far, doubled: a copy a block took five times a pass of 8.9 MB of masks.
  std::memcpy(bytes.data(), block.data(), std::min(block.size(), bytes.size()));
  for (std::size_t laid = block.size(); laid < bytes.size(); laid *= 2)
    std::memcpy(bytes.data() + laid, bytes.data(), std::min(laid, bytes.size() - laid));
}

// The guards' pattern is the same for every entry, so that any entry on a list can tell whether
// they are untouched.
constexpr unsigned GuardSeed = 0;

// Where a pass wrote outside its list, as a sentence; empty where both guards are untouched.
std::string Trespass(const SuiteEntry& entry) {
  const auto poisoned = [](std::span<const std::byte> guard, std::size_t i) {
    return guard[i] == std::byte(0x80 | ((i + 37u * GuardSeed) & 0x7F));
  };
  const auto bytes = [](std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
  };
  for (std::size_t i = 0; i < entry.before.size(); ++i)
    if (!poisoned(entry.before, i))
      return "writes before the start of its list, as far as " + bytes(entry.before.size() - i) +
             " before it";
  for (std::size_t i = entry.after.size(); i > 0; --i)
    if (!poisoned(entry.after, i - 1))
      return "writes past the end of its list, as far as " + bytes(i) + " after it";
  return {};
}

}  // namespace

void PoisonGuards(const SuiteEntry& entry) {
  Poison(entry.before, GuardSeed);
  Poison(entry.after, GuardSeed);
}

void PoisonList(const SuiteEntry& entry) {
  // So that no check can pass on what an earlier one left.
  static std::uint8_t round = 0;
  Poison(entry.output, ++round);
}

std::string Verify(const SuiteEntry& entry, std::int64_t count) {
  if (std::string outside = Trespass(entry); !outside.empty()) return outside;
  if (entry.Baseline()) return {};
  if (count != entry.combinations)
    return "reported " + std::to_string(count) + " combinations, not " +
           std::to_string(entry.combinations);
  if (entry.output.size() != entry.expected.size())
    return "writes a list of " + std::to_string(entry.output.size()) + " bytes, not " +
           std::to_string(entry.expected.size());
  // Compared whole first: a byte-wise search took 30 times a pass of 8.9 MB of masks.
  if (entry.output.empty() ||
      std::memcmp(entry.output.data(), entry.expected.data(), entry.output.size()) == 0)
    return {};
  const auto [at, _] = std::mismatch(entry.output.begin(), entry.output.end(),
                                     entry.expected.begin(), entry.expected.end());
  const auto entries = static_cast<std::size_t>(entry.combinations);
  // A result that is not a list of its combinations, such as a visit's digest.
  if (entries == 0 || entry.output.size() % entries != 0)
    return "its result differs from the reference's";
  const std::size_t stride = entry.output.size() / entries;
  const auto first = static_cast<std::size_t>(at - entry.output.begin()) / stride;
  std::size_t wrong = 0;
  for (std::size_t i = first; i < entries; ++i)
    if (std::memcmp(&entry.output[i * stride], &entry.expected[i * stride], stride) != 0) ++wrong;
  return std::to_string(wrong) + " of " + std::to_string(entries) +
         " entries differ from the reference, the first at index " + std::to_string(first);
}

std::string Check(const SuiteEntry& entry) {
  PoisonList(entry);
  PoisonGuards(entry);
  // A yardstick's pages are now touched, as every workload's are before it is timed.
  return Verify(entry, entry.pass());
}

}  // namespace combobench::bench
