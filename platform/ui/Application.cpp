// The parts of the application object that every backend shares.

#include "combobench/ui/Application.h"

#include <stdexcept>

#include "MessageBoxes.h"
#include "combobench/platform/MessageDisplay.h"

namespace combobench::ui {
namespace {

class MessageBoxDisplay final : public MessageDisplay {
 public:
  void ShowMessagePos(const std::string& text, int x, int y) override {
    ShowMessageBox(text, x, y);
  }
};

}  // namespace

TApplication* Application = nullptr;

void TApplication::Started() {
  display_ = std::make_unique<MessageBoxDisplay>();
  // Needs *display_, so it is made second. Members are destroyed in reverse order of declaration,
  // so it also goes before display_.
  installed_ = std::make_unique<ScopedMessageDisplay>(*display_);
  // Set last: if either allocation above throws, Application stays null.
  Application = this;
}

void TApplication::Initialize() {}

std::string TApplication::Title() const { return ApplicationTitle(); }

TForm& TApplication::MainFormToRun() const {
  TForm* main = MainForm();
  if (main == nullptr) throw std::logic_error("the application has no main form to run");
  return *main;
}

// The first form adopted stays at the front, where MainForm finds it. Growing the vector moves
// only the owning pointers, so the pointer CreateForm stored stays valid.
void TApplication::Adopt(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }

void TApplication::ShowException(const std::exception& error) { ShowErrorBox(error.what()); }

}  // namespace combobench::ui
