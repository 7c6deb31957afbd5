#include "platform/ui/Application.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "platform/MessageDisplay.h"

namespace combobench::ui {
namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

struct TApplication::Native {
  // The program takes no command line: Qt sees only the program's name.
  int argc = 1;
  char name[11] = "combobench";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> app;
};

TApplication::TApplication() : native_(std::make_unique<Native>()) {
  if (Application != nullptr) throw std::logic_error("an application object exists already");
  // Without this check Qt aborts the process with a message of its own.
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
    throw std::runtime_error(
        "combobench is a desktop program and needs a graphical display, but none is set "
        "(DISPLAY and WAYLAND_DISPLAY are empty)");
  native_->app = std::make_unique<QApplication>(native_->argc, native_->argv);
  QCoreApplication::setApplicationName(native_->name);
  Started();
}

TApplication::~TApplication() {
  forms_.clear();
  Application = nullptr;
}

void TApplication::Run() {
  TForm* main = MainForm();
  if (main == nullptr) throw std::logic_error("the application has no main form to run");
  main->Show();
  QApplication::exec();
}

void ReportStartupFailure(const std::string& message) {
  // Start-up may have failed for want of a display: standard error is the one sure place.
  std::cerr << "combobench: " << message << "\n";
}

}  // namespace combobench::ui
