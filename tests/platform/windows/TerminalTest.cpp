#include "combobench/platform/Terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <memory>

namespace combobench {
namespace {

struct Closer {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, Closer>;

// A console takes a terminal to attach to; platform.StandardStreams runs the program on one.
TEST(Terminal, AFilePipeOrNulIsNone) {
  int ends[2];
  ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
  const Stream pipe_in(_fdopen(ends[0], "rb"));
  const struct {
    const char* label;
    Stream stream;
  } cases[] = {{"a file", Stream(std::tmpfile())},
               // A character device, like a console: what _isatty cannot tell apart.
               {"NUL", Stream(std::fopen("NUL", "w"))},
               {"a pipe", Stream(_fdopen(ends[1], "wb"))}};
  for (const auto& c : cases) {
    ASSERT_NE(c.stream, nullptr) << c.label;
    EXPECT_FALSE(IsTerminal(c.stream.get())) << c.label;
    EXPECT_FALSE(EnableTerminalEscapes(c.stream.get())) << c.label;
  }
}

}  // namespace
}  // namespace combobench
