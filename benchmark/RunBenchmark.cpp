/*
 * Times repeated runs of a workload and shows the average in a message. Clock, thread, display and
 * locale come in as services; the shorter overload passes the system's own.
 */
#include "benchmark/RunBenchmark.h"

#include <string>

#include "benchmark/CompilerBarrier.h"
#include "platform/Format.h"
#include "platform/Stopwatch.h"

namespace combobench {

BenchmarkServices SystemServices() {
  return {SystemTickSource(), TThread::CurrentThread(), CurrentMessageDisplay(),
          UserDefaultLocale()};
}

void RunBenchmark(const BenchmarkServices& services, const Workload& workload,
                  std::int32_t Repetitions, double Divisor, std::string_view MessageFormat) {
  services.thread.SetPriority(TThreadPriority::tpTimeCritical);
  TStopwatch stopwatch = TStopwatch::Create(services.clock);
  stopwatch.Reset();
  stopwatch.Start();
  // With zero or negative Repetitions the workload never runs, but a message still appears.
  for (std::int32_t pass = 0; pass < Repetitions; ++pass) {
    workload();
    // Every pass must really write its list, even if the workload were inlined here.
    CompilerBarrier();
  }
  // Stopped before the priority drops and the text is formatted, so neither is timed.
  stopwatch.Stop();
  services.thread.SetPriority(TThreadPriority::tpNormal);

  // Divisor is independent of Repetitions: 500 ms with Divisor 100 shows 5, however many passes
  // ran.
  const double average = static_cast<double>(stopwatch.ElapsedMilliseconds()) / Divisor;
  const std::string text = Format(MessageFormat, average, services.locale);
  services.display.ShowMessagePos(text, -1, -1);
}

void RunBenchmark(const Workload& workload, std::int32_t Repetitions, double Divisor,
                  std::string_view MessageFormat) {
  RunBenchmark(SystemServices(), workload, Repetitions, Divisor, MessageFormat);
}

}  // namespace combobench
