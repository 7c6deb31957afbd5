#include "combobench/enumeration/WordEnumerator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace combobench {
namespace {

// The word is the scratch byte, 0, widened: all 64 bits are defined, and zero.
TEST(WordEnumerator, WritesEveryEntryAsTheWholeWordZeroOnEveryCall) {
  constexpr std::uint64_t untouched = 0xA5A5A5A5A5A5A5A5u;
  for (int call = 0; call < 2; ++call) {
    WordList.fill(untouched);
    ASSERT_EQ(EnumAllWords(), CombinationCount);
    // No entry left untouched, first to last: with the count, every store landed inside the list
    // (the sanitizer build checks that none landed outside it).
    const auto stale = std::find(WordList.begin(), WordList.end(), untouched);
    EXPECT_EQ(stale, WordList.end()) << "entry " << (stale - WordList.begin()) << " not written";
    const auto other = std::find_if(WordList.begin(), WordList.end(),
                                    [](std::uint64_t word) { return word != 0; });
    EXPECT_EQ(other, WordList.end())
        << "entry " << (other - WordList.begin()) << " is " << std::hex << *other << ", not 0";
  }
}

}  // namespace
}  // namespace combobench
