#include "combobench/timedrun/RunBenchmark.h"

#include <string>

#include "combobench/platform/Format.h"
#include "combobench/platform/Stopwatch.h"
#include "combobench/timedrun/CompilerBarrier.h"

namespace combobench {
namespace {

// Puts the thread back to normal priority on the way out of a run that failed, so that the
// window never goes on at time-critical priority.
class NormalPriorityOnExit {
 public:
  explicit NormalPriorityOnExit(TThread& thread) : thread_(thread) {}
  ~NormalPriorityOnExit() {
    if (restored_) return;
    try {
      thread_.SetPriority(TThreadPriority::tpNormal);
    } catch (const EThreadError&) {
      // The run's own failure is already on its way out, and only one can be; it is the one
      // that says what went wrong.
    }
  }
  NormalPriorityOnExit(const NormalPriorityOnExit&) = delete;
  NormalPriorityOnExit& operator=(const NormalPriorityOnExit&) = delete;

  // The normal way back; a refusal propagates and leaves the thread raised.
  void Restore() {
    restored_ = true;
    thread_.SetPriority(TThreadPriority::tpNormal);
  }

 private:
  TThread& thread_;
  bool restored_ = false;
};

}  // namespace

BenchmarkServices SystemServices() {
  return {SystemTickSource(), TThread::CurrentThread(), CurrentMessageDisplay(), FormatSettings()};
}

void RunBenchmark(const BenchmarkServices& services, const Workload& workload,
                  const TBenchmarkSettings& settings) {
  services.thread.SetPriority(TThreadPriority::tpTimeCritical);
  NormalPriorityOnExit normal(services.thread);
  TStopwatch stopwatch = TStopwatch::Create(services.clock);
  stopwatch.Reset();
  stopwatch.Start();
  for (std::int32_t pass = 0; pass < settings.Repetitions; ++pass) {
    workload();
    // Every pass must really write its list, even if the workload were inlined here.
    CompilerBarrier();
  }
  stopwatch.Stop();
  normal.Restore();

  const double average = static_cast<double>(stopwatch.ElapsedMilliseconds()) / settings.Divisor;
  const std::string text = Format(settings.MessageFormat, average, services.format_settings);
  services.display.ShowMessagePos(text, -1, -1);
}

void RunBenchmark(const Workload& workload, const TBenchmarkSettings& settings) {
  RunBenchmark(SystemServices(), workload, settings);
}

}  // namespace combobench
