#include "combobench/ui/Application.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "combobench/platform/MessageDisplay.h"
#include "combobench/platform/Terminal.h"

namespace combobench::ui {
namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Qt's first complaint while the window system starts: the most specific one.
QString first_complaint;

// Qt ends the process with abort() when no platform plugin starts (a stale DISPLAY, a dead
// Wayland socket, an unknown QT_QPA_PLATFORM). Nothing can unwind through Qt from here, so the
// program ends as every other start-up failure does: one sentence and status 217.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    if (first_complaint.isEmpty()) first_complaint = message;
    return;
  }
  const QString why = first_complaint.isEmpty() ? message.section('\n', 0, 0) : first_complaint;
  ReportStartupFailure("the window system could not start (" + why.toStdString() +
                       "); check DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM");
  std::_Exit(217);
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
  // Before Qt connects to the display: started with standard error closed, the connection took
  // its number, and the notice of a refused priority went into it and hung the window.
  OpenClosedStandardStreams();
  // That notice to a standard error whose reader has gone must not end the program.
  IgnoreBrokenPipes();
  // Without this check Qt aborts the process with a message of its own.
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
    throw std::runtime_error(
        "this desktop program needs a graphical display, but none is set (DISPLAY and "
        "WAYLAND_DISPLAY are empty)");
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
  native_->app = std::make_unique<QApplication>(native_->argc, native_->argv);
  qInstallMessageHandler(previous);
  first_complaint.clear();
  QCoreApplication::setApplicationName(native_->name);
  Started();
}

TApplication::~TApplication() {
  forms_.clear();
  Application = nullptr;
}

void TApplication::Run() {
  MainFormToRun().Show();
  QApplication::exec();
}

void ReportStartupFailure(const std::string& message) {
  // Start-up may have failed for want of a display: standard error is the one sure place.
  std::cerr << "combobench: " << message << "\n";
}

}  // namespace combobench::ui
