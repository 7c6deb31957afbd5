#pragma once

#include <exception>
#include <string>

namespace combobench::ui {

// What each user-interface backend provides: the message boxes.

// The caption of the program's message boxes: the program's name.
std::string ApplicationTitle();

// A modal message box with one OK button and no icon, at (x, y) or, where both are -1, centred
// on the screen rather than on any window; returns when dismissed.
void ShowMessageBox(const std::string& text, int x, int y);

// A modal error message box; returns when dismissed.
void ShowErrorBox(const std::string& text);

// Runs `handler`, showing in an error box whatever it throws: nothing may unwind through the
// toolkit's event loop or a window procedure.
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
