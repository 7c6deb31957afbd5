#include "combobench/platform/Terminal.h"

#include <io.h>
#include <windows.h>

namespace combobench {
namespace {

// The stream's handle where it has one. _isatty would not do: it is true of any character
// device, NUL and serial ports included.
HANDLE HandleOf(std::FILE* stream) {
  const int descriptor = _fileno(stream);
  if (descriptor < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

bool EnableTerminalEscapes(std::FILE* stream) {
  const HANDLE handle = HandleOf(stream);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void OpenClosedStandardStreams() {}

void IgnoreBrokenPipes() {}

}  // namespace combobench
