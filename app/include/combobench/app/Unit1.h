#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "combobench/enumeration/Combination.h"
#include "combobench/timedrun/RunBenchmark.h"
#include "combobench/ui/Controls.h"

namespace combobench {

// The timed run of each button.
inline constexpr TBenchmarkSettings MaskRun = {1000, 1000.0, "1000 Times，Average Time:%f ms"};
inline constexpr TBenchmarkSettings TupleRun = {10000, 10000.0, "10000 Times，Average Time:%f ms"};
inline constexpr TBenchmarkSettings WordRun = {10000, 10000.0, "10000 Times，Average Time:%f ms"};

// The main window: three buttons, each running one enumerator's timed run. Holds the mask list
// by value, so an object is over 8.8 MB: create it on the heap.
class TForm1 : public ui::TForm {
 public:
  // What a click performs: one timed run of the button's workload with its settings.
  using TimedRun =
      std::function<void(const Workload& workload, const TBenchmarkSettings& settings)>;
  static void SystemRun(const Workload& workload, const TBenchmarkSettings& settings) {
    RunBenchmark(workload, settings);
  }

  // The application makes the form with the system's timed run; tests pass their own.
  explicit TForm1(TimedRun run = SystemRun);

  ui::TButton* Button1 = nullptr;
  ui::TButton* Button2 = nullptr;
  ui::TButton* Button3 = nullptr;
  void Button1Click(ui::TObject* Sender);  // masks, 1000 passes
  void Button2Click(ui::TObject* Sender);  // tuples, 10000 passes
  void Button3Click(ui::TObject* Sender);  // words, 10000 passes

  TDataList DA{};
  void EnumAllValues(TDataList& DA);

 private:
  TimedRun RunTimed;
};

// The main window, once the application has created it.
extern TForm1* Form1;

}  // namespace combobench
