#include "combobench/enumeration/WordEnumerator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace combobench {
namespace {

TEST(WordEnumerator, WritesEveryEntryOnceWithLowestByteZeroOnEveryCall) {
  constexpr std::uint64_t untouched = 0xA5A5A5A5A5A5A5A5u;
  for (int call = 0; call < 2; ++call) {
    WordList.fill(untouched);
    ASSERT_EQ(EnumAllWords(), CombinationCount);
    // No entry left untouched, first to last: with the count, every store landed inside the list
    // (the sanitizer build checks that none landed outside it).
    const auto stale = std::find(WordList.begin(), WordList.end(), untouched);
    EXPECT_EQ(stale, WordList.end()) << "entry " << (stale - WordList.begin()) << " not written";
    EXPECT_TRUE(std::all_of(WordList.begin(), WordList.end(),
                            [](std::uint64_t word) { return (word & 0xFF) == 0; }));
  }
}

}  // namespace
}  // namespace combobench
