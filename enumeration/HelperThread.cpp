#include "enumeration/HelperThread.h"

namespace combobench {

HelperThread::HelperThread() : thread_([this] { Loop(); }) {}

HelperThread::~HelperThread() {
  stopping_.store(true, std::memory_order_relaxed);
  started_.fetch_add(1, std::memory_order_release);
  started_.notify_one();
  thread_.join();
}

void HelperThread::Run(const std::function<void()>& theirs, const std::function<void()>& ours) {
  job_ = &theirs;
  const std::uint32_t ticket = started_.fetch_add(1, std::memory_order_release) + 1;
  started_.notify_one();
  ours();
  for (std::uint32_t done = finished_.load(std::memory_order_acquire); done != ticket;
       done = finished_.load(std::memory_order_acquire))
    finished_.wait(done, std::memory_order_acquire);
}

void HelperThread::Loop() {
  std::uint32_t seen = 0;
  for (;;) {
    started_.wait(seen, std::memory_order_acquire);
    seen = started_.load(std::memory_order_acquire);
    if (stopping_.load(std::memory_order_relaxed)) return;
    (*job_)();
    finished_.store(seen, std::memory_order_release);
    finished_.notify_one();
  }
}

}  // namespace combobench
