#include "combobench/common/HelperThread.h"

#include <utility>

namespace combobench {
namespace {

// Runs `job`; what it throws, or null.
std::exception_ptr Attempt(const std::function<void()>& job) noexcept {
  try {
    job();
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

}  // namespace

HelperThread::HelperThread(std::chrono::nanoseconds spin)
    : spin_(spin), thread_([this] { Loop(); }) {}

HelperThread::~HelperThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

template <class Spun, class Waited>
std::unique_lock<std::mutex> HelperThread::Await(Spun spun, Waited waited) {
  bool seen = spun();
  if (!seen && spin_ > std::chrono::nanoseconds::zero()) {
    const auto deadline = std::chrono::steady_clock::now() + spin_;
    do {
      for (int i = 0; i < 64 && !seen; ++i) seen = spun();
    } while (!seen && std::chrono::steady_clock::now() < deadline);
  }
  std::unique_lock lock(mutex_);
  if (!seen) changed_.wait(lock, waited);
  return lock;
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
  // Not rethrown yet: the helper may still be using `theirs`, which lives in our caller's frame.
  const std::exception_ptr our_failure = Attempt(ours);
  const auto finished = [&] { return finished_.load(std::memory_order_acquire) == ticket; };
  std::unique_lock lock = Await(finished, finished);  // held for failure_ and job_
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
    // stopping_ is read under the mutex only: the spin watches the counter alone.
    std::unique_lock lock = Await(started, [&] { return stopping_ || started(); });
    if (stopping_) return;
    const std::function<void()>& job = *job_;
    const std::uint64_t ticket = started_.load(std::memory_order_relaxed);
    lock.unlock();
    // An exception leaving a thread's function ends the program: it goes to the caller.
    const std::exception_ptr failure = Attempt(job);
    lock.lock();
    failure_ = failure;
    finished_.store(ticket, std::memory_order_release);
    lock.unlock();
    changed_.notify_all();
    done = ticket;
  }
}

}  // namespace combobench
