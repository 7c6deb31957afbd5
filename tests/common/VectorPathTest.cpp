/*
 * Checks that an unsupported vector path is refused with an exception naming it, and that the best
 * path agrees with the list of supported ones.
 */
#include "combobench/common/VectorPath.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace combobench {
namespace {

TEST(VectorPath, AnUnsupportedPathIsRefusedByName) {
  // 99 names no path, so the message falls back on the word unknown.
  const auto unsupported = static_cast<VectorPath>(99);
  EXPECT_FALSE(Supported(unsupported));
  try {
    RequireSupported(unsupported);
    FAIL() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "this processor cannot run the unknown path");
  }
  EXPECT_NO_THROW(RequireSupported(VectorPath::Portable));
}

TEST(VectorPath, TheBestIsTheLastSupported) {
  const std::vector<VectorPath> paths = SupportedPaths();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), VectorPath::Portable);
  EXPECT_EQ(BestVectorPath(), paths.back());
  for (VectorPath path : paths) EXPECT_TRUE(Supported(path)) << Name(path);
}

}  // namespace
}  // namespace combobench
