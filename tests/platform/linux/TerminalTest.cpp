/*
 * Checks that files, pipes and the null device are not taken for terminals and get no escape
 * sequences, while a pseudo-terminal is and does. The pseudo-terminal is made here, so the test
 * needs no real one.
 */
#include "combobench/platform/Terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace combobench {
namespace {

struct Closer {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, Closer>;

TEST(Terminal, AFilePipeOrNullDeviceIsNone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Owns the read end, so that it is closed when the test ends; the write end goes to the table
  // below.
  const Stream pipe_in(fdopen(ends[0], "r"));
  const struct {
    const char* label;
    Stream stream;
  } cases[] = {{"a file", Stream(std::tmpfile())},
               {"/dev/null", Stream(std::fopen("/dev/null", "w"))},
               {"a pipe", Stream(fdopen(ends[1], "w"))}};
  for (const auto& c : cases) {
    ASSERT_NE(c.stream, nullptr) << c.label;
    EXPECT_FALSE(IsTerminal(c.stream.get())) << c.label;
    EXPECT_FALSE(EnableTerminalEscapes(c.stream.get())) << c.label;
  }
}

TEST(Terminal, APseudoTerminalIsOne) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(controller, 0);
  const Stream keep(fdopen(controller, "r+"));
  // The other side can be opened by its name once access has been granted and the lock released,
  // in this order.
  ASSERT_EQ(grantpt(controller), 0);
  ASSERT_EQ(unlockpt(controller), 0);
  const Stream terminal(std::fopen(ptsname(controller), "w"));
  ASSERT_NE(terminal, nullptr);
  EXPECT_TRUE(IsTerminal(terminal.get()));
  EXPECT_TRUE(EnableTerminalEscapes(terminal.get()));
}

}  // namespace
}  // namespace combobench
