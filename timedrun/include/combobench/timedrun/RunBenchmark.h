#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "combobench/platform/Format.h"
#include "combobench/platform/MessageDisplay.h"
#include "combobench/platform/Thread.h"
#include "combobench/platform/TickSource.h"

namespace combobench {

// One pass of the work being timed; its result, if any, is ignored.
using Workload = std::function<void()>;

// One button's timed run, besides its workload.
struct TBenchmarkSettings {
  std::int32_t Repetitions;        // workload calls, back to back
  double Divisor;                  // the elapsed milliseconds are divided by it
  std::string_view MessageFormat;  // the result message, with exactly one "%f"
};

// What a timed run needs of the system.
struct BenchmarkServices {
  const TickSource& clock;
  TThread& thread;
  MessageDisplay& display;
  const TFormatSettings& format_settings;
};

// The system's clock, the calling thread, the installed message display and the user's format
// settings as read at start-up. Throws std::logic_error when no message display is installed.
BenchmarkServices SystemServices();

// Calls `workload` settings.Repetitions times back to back at time-critical priority under a
// stopwatch, sets the priority to normal, and shows the elapsed whole milliseconds divided by
// settings.Divisor, formatted into settings.MessageFormat, centred on the screen; returns once it
// is dismissed. It allocates nothing but the message text, released before it returns.
// Failures of the platform and of the workload propagate. A workload that throws leaves the
// thread at normal priority; if setting normal priority itself fails, the thread stays raised.
void RunBenchmark(const BenchmarkServices& services, const Workload& workload,
                  const TBenchmarkSettings& settings);

// The same on the system's services (SystemServices); throws std::logic_error when no message
// display is installed, before anything runs.
void RunBenchmark(const Workload& workload, const TBenchmarkSettings& settings);

}  // namespace combobench
