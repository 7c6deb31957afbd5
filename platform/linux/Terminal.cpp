#include "combobench/platform/Terminal.h"

#include <unistd.h>

namespace combobench {

bool IsTerminal(std::FILE* stream) {
  const int descriptor = fileno(stream);
  return descriptor >= 0 && isatty(descriptor) != 0;
}

// Every terminal Linux programs meet obeys them.
bool EnableTerminalEscapes(std::FILE* stream) { return IsTerminal(stream); }

}  // namespace combobench
