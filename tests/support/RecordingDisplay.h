#pragma once

#include <functional>
#include <string>
#include <vector>

#include "combobench/platform/MessageDisplay.h"

namespace combobench::support {

// Records what would have been shown, instead of showing it.
class RecordingDisplay final : public MessageDisplay {
 public:
  struct Message {
    std::string text;
    int x, y;
  };

  void ShowMessagePos(const std::string& text, int x, int y) override {
    if (on_show) on_show();
    shown.push_back({text, x, y});
  }

  std::vector<Message> shown;
  std::function<void()> on_show;
};

}  // namespace combobench::support
