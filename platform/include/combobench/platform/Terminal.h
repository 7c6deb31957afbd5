#pragma once

#include <cstdio>

namespace combobench {

// Whether `stream` writes to a terminal (on Windows, a console) rather than to a file, a pipe or a
// device such as /dev/null or NUL.
bool IsTerminal(std::FILE* stream);

// Whether `stream` is a terminal that obeys the ANSI escapes of a progress line ("\r\033[K"):
// any terminal on Linux; on Windows a console whose processing of them this call turns on, which
// fails on systems before Windows 10.
bool EnableTerminalEscapes(std::FILE* stream);

// Opens the null device on each of standard input, output and error that the process was started
// without (as `2>&-` starts it), so that no file it opens later takes one's number and the text
// meant for the console. Nothing on Windows, whose files are not numbered so.
void OpenClosedStandardStreams();

// Makes a write to a pipe whose reader has gone fail (EPIPE) rather than end the process: for a
// program whose standard streams carry only notices, such as the window's. Nothing on Windows,
// which has no such signal.
void IgnoreBrokenPipes();

}  // namespace combobench
