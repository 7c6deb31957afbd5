#include "combobench/common/HelperThread.h"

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
    failure_ = nullptr;
    ticket = ++started_;
  }
  changed_.notify_all();
  std::exception_ptr our_failure;
  try {
    ours();
  } catch (...) {
    // Not yet: the helper may still be using `theirs`, which lives in our caller's frame.
    our_failure = std::current_exception();
  }
  std::exception_ptr their_failure;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_ == ticket; });
    job_ = nullptr;
    their_failure = std::exchange(failure_, nullptr);
  }
  if (our_failure) std::rethrow_exception(our_failure);
  if (their_failure) std::rethrow_exception(their_failure);
}

void HelperThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || started_ != finished_; });
    if (stopping_) return;
    const std::function<void()>& job = *job_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      // An exception leaving a thread's function ends the program: hand it to the caller.
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = failure;
    finished_ = started_;
    changed_.notify_all();
  }
}

}  // namespace combobench
