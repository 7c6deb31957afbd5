#include "combobench/ui/Application.h"

#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <iostream>
#include <stdexcept>

#include "MessageBoxes.h"
#include "Native.h"
#include "combobench/platform/MessageDisplay.h"

namespace combobench::ui {
struct TApplication::Native {};

TApplication::TApplication() : native_(std::make_unique<Native>()) {
  if (Application != nullptr) throw std::logic_error("an application object exists already");
  // Version 6 of the common controls, as the manifest asks, for themed buttons.
  const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterFormClass();
  Started();
}

TApplication::~TApplication() {
  forms_.clear();
  Application = nullptr;
}

void TApplication::Run() {
  TForm& main = MainFormToRun();
  main.native().main = true;
  main.Show();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Dialog-style keyboard navigation: Tab between buttons, Space or Enter to press one.
    if (IsDialogMessageW(main.native().window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void ReportStartupFailure(const std::string& message) {
  std::cerr << ApplicationTitle() << ": " << message << "\n";
  // A GUI program has no console to read that on.
  ShowErrorBox(message);
}

}  // namespace combobench::ui
