#include "combobench/platform/Terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace combobench {

bool IsTerminal(std::FILE* stream) {
  const int descriptor = fileno(stream);
  return descriptor >= 0 && isatty(descriptor) != 0;
}

// Every terminal Linux programs meet obeys them.
bool EnableTerminalEscapes(std::FILE* stream) { return IsTerminal(stream); }

void OpenClosedStandardStreams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor)
    // open() takes the lowest free number: this one.
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace combobench
