#include "platform/ui/Application.h"

#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <iostream>
#include <optional>
#include <stdexcept>

#include "platform/MessageDisplay.h"
#include "platform/ui/win32/MessageBoxes.h"
#include "platform/ui/win32/Native.h"

namespace combobench::ui {
namespace {

class Win32MessageDisplay final : public MessageDisplay {
 public:
  void ShowMessagePos(const std::string& text, int x, int y) override {
    ShowMessageBox(text, x, y);
  }
};

}  // namespace

TApplication* Application = nullptr;

struct TApplication::Native {
  Win32MessageDisplay display;
  std::optional<ScopedMessageDisplay> installed;
};

TApplication::TApplication() : native_(std::make_unique<Native>()) {
  if (Application != nullptr) throw std::logic_error("an application object exists already");
  // Version 6 of the common controls, as the manifest asks, for themed buttons.
  const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterFormClass();
  native_->installed.emplace(native_->display);
  Application = this;
}

TApplication::~TApplication() {
  forms_.clear();
  Application = nullptr;
}

void TApplication::Initialize() {}

std::string TApplication::Title() const { return ApplicationTitle(); }

void TApplication::Adopt(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }

void TApplication::Run() {
  TForm* main = MainForm();
  if (main == nullptr) throw std::logic_error("the application has no main form to run");
  main->native().main = true;
  main->Show();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Dialog-style keyboard navigation: Tab between buttons, Space or Enter to press one.
    if (IsDialogMessageW(main->native().window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::ShowException(const std::exception& error) { ShowErrorBox(error.what()); }

void ReportStartupFailure(const std::string& message) {
  std::cerr << ApplicationTitle() << ": " << message << "\n";
  // A GUI program has no console to read that on.
  ShowErrorBox(message);
}

}  // namespace combobench::ui
