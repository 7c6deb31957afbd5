#pragma once

#include <exception>
#include <string>

namespace combobench::ui {

// The caption of the program's message boxes: the executable's name without its extension.
std::string ApplicationTitle();

// A task-modal message box with one OK button and no icon, at (x, y) or, where both are -1,
// centred on the screen rather than on any window; returns when dismissed.
void ShowMessageBox(const std::string& text, int x, int y);

// A task-modal error message box; returns when dismissed.
void ShowErrorBox(const std::string& text);

// Runs `handler`, showing in an error box whatever it throws: nothing may unwind through a
// window procedure.
template <class Handler>
void RunGuarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  } catch (...) {
    ShowErrorBox("Unknown exception");
  }
}

}  // namespace combobench::ui
