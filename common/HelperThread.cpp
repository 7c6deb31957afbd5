#include "combobench/common/HelperThread.h"

#include <utility>

namespace combobench {
namespace {

std::chrono::nanoseconds SpinWhereThereIsASecondCpu(std::chrono::nanoseconds spin) {
  // With one CPU, a spinning side only keeps the other from the processor it waits for.
  return std::thread::hardware_concurrency() > 1 ? spin : std::chrono::nanoseconds::zero();
}

}  // namespace

HelperThread::HelperThread(std::chrono::nanoseconds spin)
    : spin_(SpinWhereThereIsASecondCpu(spin)), thread_([this] { Loop(); }) {}

HelperThread::~HelperThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

template <class Done>
bool HelperThread::SpinUntil(Done done) const {
  if (done()) return true;
  if (spin_ == std::chrono::nanoseconds::zero()) return false;
  const auto deadline = std::chrono::steady_clock::now() + spin_;
  do {
    for (int i = 0; i < 64; ++i)
      if (done()) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return done();
}

void HelperThread::Run(const std::function<void()>& theirs, const std::function<void()>& ours) {
  std::uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    job_ = &theirs;
    failure_ = nullptr;
    ticket = started_.load(std::memory_order_relaxed) + 1;
    started_.store(ticket, std::memory_order_release);
  }
  changed_.notify_all();
  std::exception_ptr our_failure;
  try {
    ours();
  } catch (...) {
    // Not yet: the helper may still be using `theirs`, which lives in our caller's frame.
    our_failure = std::current_exception();
  }
  const auto finished = [&] { return finished_.load(std::memory_order_acquire) == ticket; };
  std::unique_lock lock(mutex_, std::defer_lock);
  if (!SpinUntil(finished)) {
    lock.lock();
    changed_.wait(lock, finished);
  } else {
    lock.lock();  // for failure_ and job_
  }
  job_ = nullptr;
  std::exception_ptr their_failure = std::exchange(failure_, nullptr);
  lock.unlock();
  if (our_failure) std::rethrow_exception(our_failure);
  if (their_failure) std::rethrow_exception(their_failure);
}

void HelperThread::Loop() {
  std::uint64_t done = 0;
  for (;;) {
    const auto started = [&] { return started_.load(std::memory_order_acquire) != done; };
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!SpinUntil(started)) {
      lock.lock();
      changed_.wait(lock, [&] { return stopping_ || started(); });
      if (stopping_) return;
    } else {
      lock.lock();
      if (stopping_) return;
    }
    const std::function<void()>& job = *job_;
    const std::uint64_t ticket = started_.load(std::memory_order_relaxed);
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
    finished_.store(ticket, std::memory_order_release);
    lock.unlock();
    changed_.notify_all();
    done = ticket;
  }
}

}  // namespace combobench
