/*
 * Hands one job at a time to a kept thread: Run moves started_ ahead of finished_, Loop brings
 * finished_ level again, and both sides sleep on one condition variable.
 */
#include "enumeration/HelperThread.h"

namespace combobench {

HelperThread::HelperThread() : thread_([this] { Loop(); }) {}

HelperThread::~HelperThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HelperThread::Run(const std::function<void()>& theirs, const std::function<void()>& ours) {
  std::uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    job_ = &theirs;
    ticket = ++started_;
  }
  changed_.notify_all();
  ours();
  std::unique_lock lock(mutex_);
  // job_ points at the caller's `theirs`, so returning sooner could leave the helper running a
  // destroyed function.
  changed_.wait(lock, [&] { return finished_ == ticket; });
}

void HelperThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || started_ != finished_; });
    if (stopping_) return;
    const std::function<void()>& job = *job_;
    lock.unlock();
    job();
    lock.lock();
    finished_ = started_;
    changed_.notify_all();
  }
}

}  // namespace combobench
