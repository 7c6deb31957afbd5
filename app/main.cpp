#include <exception>

#include "combobench/app/Unit1.h"
#include "combobench/ui/Application.h"

int main() {
  using namespace combobench;
  try {
    ui::TApplication application;
    application.Initialize();
    application.MainFormOnTaskbar = true;
    application.CreateForm(Form1);
    application.Run();
    return 0;
  } catch (const std::exception& error) {
    // What escapes start-up ends the program, as an unhandled exception: runtime error 217.
    ui::ReportStartupFailure(error.what());
    return 217;
  } catch (...) {
    ui::ReportStartupFailure("unknown exception");
    return 217;
  }
}
