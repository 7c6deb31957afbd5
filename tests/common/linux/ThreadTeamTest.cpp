#include "combobench/common/ThreadTeam.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace combobench {
namespace {

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Leaves the process less address space than one thread's stack takes, then starts a team: exits
// with 0 where it throws naming a thread it could not start, 2 where it throws otherwise.
[[noreturn]] void StartATeamWithNoRoomForAThread() {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t now = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit = {now + (1 << 20), now + (1 << 20)};
  setrlimit(RLIMIT_AS, &limit);
  try {
    // More threads than the C library keeps stacks of earlier ones for (40 MB of them).
    ThreadTeam team(ThreadTeam::MaxThreads);
  } catch (const std::system_error& error) {
    // Which thread depends on the stacks of earlier threads the C library keeps for reuse.
    const std::string said = error.what();
    std::exit(said.starts_with("could not start thread ") &&
                      said.find(" of a team of " + std::to_string(ThreadTeam::MaxThreads) + ": ") !=
                          std::string::npos
                  ? 0
                  : 2);
  }
  std::exit(1);
}
#endif

// Where the system starts no more threads, the team says which thread it could not start, not
// only the system's words.
TEST(ThreadTeam, AThreadTheSystemWillNotStartIsNamed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime needs address space of its own";
#else
  EXPECT_EXIT(StartATeamWithNoRoomForAThread(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace combobench
