#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "combobench/ui/Controls.h"

namespace combobench {
class MessageDisplay;
class ScopedMessageDisplay;
}  // namespace combobench

namespace combobench::ui {

// The program's application object: the window system connection, its forms and message loop.
// At most one exists at a time; while it does, it shows the results of timed runs.
class TApplication {
 public:
  // Initialises the platform. Throws std::runtime_error where there is no display to show on.
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize();
  // Whether the main form carries the taskbar button. Does nothing on Linux, where every
  // top-level window has its own.
  bool MainFormOnTaskbar = false;
  // Caption of the program's message boxes.
  std::string Title() const;

  // Creates a form of type Form (on the heap: a form may be large) and stores it in `reference`;
  // the first form created becomes the main form. The application owns it.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    Adopt(std::move(form));
  }
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Shows the main form and processes messages until it is closed. Throws std::logic_error
  // without a main form.
  void Run();

  // The default exception display: an error message box with the exception's message.
  void ShowException(const std::exception& error);

 private:
  void Adopt(std::unique_ptr<TForm> form);
  // The start of every backend's Run: the main form, which must exist (std::logic_error).
  TForm& MainFormToRun() const;
  // The end of every backend's constructor: results are shown in the backend's message boxes
  // from now on, and this is the application object.
  void Started();

  struct Native;
  std::unique_ptr<Native> native_;
  std::unique_ptr<MessageDisplay> display_;
  std::unique_ptr<ScopedMessageDisplay> installed_;
  std::vector<std::unique_ptr<TForm>> forms_;  // declared last: closed before the platform goes
};

// The application object while one exists, otherwise null.
extern TApplication* Application;

// Tells the user why the program could not start: on standard error and, where a desktop
// program has no console, in an error box too.
void ReportStartupFailure(const std::string& message);

}  // namespace combobench::ui
