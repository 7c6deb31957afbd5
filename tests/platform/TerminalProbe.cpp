// Writes to the file named by its argument what the terminal probes say of this process's
// standard streams, as platform.StandardStreams arranges them: "stdout=0 stderr=1 escapes=1".
#include <cstdio>

#include "combobench/platform/Terminal.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 2;
  std::fprintf(out, "stdout=%d stderr=%d escapes=%d\n", combobench::IsTerminal(stdout),
               combobench::IsTerminal(stderr), combobench::EnableTerminalEscapes(stderr));
  return std::fclose(out) == 0 ? 0 : 2;
}
