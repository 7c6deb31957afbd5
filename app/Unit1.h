#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "benchmark/RunBenchmark.h"
#include "enumeration/Combination.h"
#include "platform/ui/Controls.h"

namespace combobench {

// The main window: three buttons, each running one enumerator's timed run. Holds the mask list
// by value, so an object is over 8.8 MB: create it on the heap.
class TForm1 : public ui::TForm {
 public:
  TForm1();

  ui::TButton* Button1 = nullptr;
  ui::TButton* Button2 = nullptr;
  ui::TButton* Button3 = nullptr;
  void Button1Click(ui::TObject* Sender);  // masks, 1000 passes
  void Button2Click(ui::TObject* Sender);  // tuples, 10000 passes
  void Button3Click(ui::TObject* Sender);  // words, 10000 passes

  TDataList DA{};
  void EnumAllValues(TDataList& DA);

  // The timed run the handlers perform; replaceable so that tests need not wait for it.
  using TimedRun = std::function<void(const Workload& workload, std::int32_t Repetitions,
                                      double Divisor, std::string_view MessageFormat)>;
  TimedRun RunTimed = [](const Workload& workload, std::int32_t Repetitions, double Divisor,
                         std::string_view MessageFormat) {
    RunBenchmark(workload, Repetitions, Divisor, MessageFormat);
  };
};

// The main window, once the application has created it.
extern TForm1* Form1;

}  // namespace combobench
