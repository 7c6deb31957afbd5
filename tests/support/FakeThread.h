#pragma once

#include <functional>
#include <optional>
#include <string>

#include "combobench/platform/Thread.h"

namespace combobench::support {

// A thread whose priority is only remembered; it can be told to refuse a change.
class FakeThread final : public TThread {
 public:
  void SetPriority(TThreadPriority wanted) override {
    if (on_set) on_set(wanted);
    if (refuse == wanted) throw EThreadError("priority refused");
    priority = wanted;
  }
  std::string ObtainedPriority() const override { return "fake"; }

  // Empty until first set: "some other priority".
  std::optional<TThreadPriority> priority;
  std::optional<TThreadPriority> refuse;
  std::function<void(TThreadPriority)> on_set;
};

}  // namespace combobench::support
