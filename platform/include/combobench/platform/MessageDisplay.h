#pragma once

#include <string>

namespace combobench {

// Where results are shown to the user.
class MessageDisplay {
 public:
  virtual ~MessageDisplay() = default;
  // Shows `text` modally with a single OK button and no icon, at (x, y) on the screen, centred
  // where both are -1; returns when the user dismisses it.
  virtual void ShowMessagePos(const std::string& text, int x, int y) = 0;
};

// The display installed by the user interface; throws std::logic_error while there is none.
MessageDisplay& CurrentMessageDisplay();

// Shows text on the current display.
void ShowMessagePos(const std::string& text, int x, int y);

// Installs a display for its own lifetime and restores the previous one afterwards.
class ScopedMessageDisplay {
 public:
  explicit ScopedMessageDisplay(MessageDisplay& display);
  ~ScopedMessageDisplay();
  ScopedMessageDisplay(const ScopedMessageDisplay&) = delete;
  ScopedMessageDisplay& operator=(const ScopedMessageDisplay&) = delete;

 private:
  MessageDisplay* previous_;
};

}  // namespace combobench
