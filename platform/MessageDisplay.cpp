#include "combobench/platform/MessageDisplay.h"

#include <stdexcept>

namespace combobench {
namespace {

// Everything runs on the one user-interface thread, so a plain pointer serves.
MessageDisplay* installed = nullptr;

}  // namespace

MessageDisplay& CurrentMessageDisplay() {
  if (installed == nullptr) throw std::logic_error("no message display is installed");
  return *installed;
}

void ShowMessagePos(const std::string& text, int x, int y) {
  CurrentMessageDisplay().ShowMessagePos(text, x, y);
}

ScopedMessageDisplay::ScopedMessageDisplay(MessageDisplay& display) : previous_(installed) {
  installed = &display;
}

ScopedMessageDisplay::~ScopedMessageDisplay() { installed = previous_; }

}  // namespace combobench
