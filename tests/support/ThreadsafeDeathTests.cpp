#include <gtest/gtest.h>

namespace {

// A test binary run whole has threads by its death tests (the fill's team, started once), and a
// child forked from it alone may crash: each death test runs the binary afresh instead. Set after
// the command line is read, since gtest's own flags may be initialised after this file.
class ThreadsafeDeathTests : public ::testing::Environment {
 public:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);

}  // namespace
