#include "combobench/common/ThreadTeam.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace combobench {
namespace {

// Runs `job` for `part`; what it throws, or null.
std::exception_ptr Attempt(const std::function<void(int)>& job, int part) noexcept {
  try {
    job(part);
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

}  // namespace

ThreadTeam::ThreadTeam(int threads, std::chrono::nanoseconds spin) : spin_(spin) {
  if (threads < 1 || threads > MaxThreads)
    throw std::invalid_argument("a team needs from 1 to " + std::to_string(MaxThreads) +
                                " threads, not " + std::to_string(threads));
  workers_.reserve(static_cast<std::size_t>(threads - 1));
  try {
    for (int part = 1; part < threads; ++part) workers_.emplace_back([this, part] { Loop(part); });
  } catch (...) {
    Stop();  // the threads already started end before the exception leaves
    throw;
  }
}

ThreadTeam::~ThreadTeam() { Stop(); }

void ThreadTeam::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  started_cv_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

template <class Spun, class Waited>
std::unique_lock<std::mutex> ThreadTeam::Await(std::condition_variable& changed, Spun spun,
                                               Waited waited) {
  bool seen = spun();
  if (!seen && spin_ > std::chrono::nanoseconds::zero()) {
    const auto deadline = std::chrono::steady_clock::now() + spin_;
    do {
      for (int i = 0; i < 64 && !seen; ++i) seen = spun();
    } while (!seen && std::chrono::steady_clock::now() < deadline);
  }
  std::unique_lock lock(mutex_);
  if (!seen) changed.wait(lock, waited);
  return lock;
}

void ThreadTeam::Run(int parts, const std::function<void(int)>& job) {
  if (parts < 1 || parts > Threads())
    throw std::invalid_argument("a team of " + std::to_string(Threads()) + " threads cannot run " +
                                std::to_string(parts) + " parts");
  if (parts == 1) return job(0);
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    parts_ = parts;
    failures_.assign(static_cast<std::size_t>(parts), nullptr);
    running_.store(parts - 1, std::memory_order_relaxed);
    started_.store(started_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  started_cv_.notify_all();
  // Not rethrown yet: the kept threads may still be using `job`, which lives in our caller's
  // frame.
  const std::exception_ptr our_failure = Attempt(job, 0);
  const auto finished = [&] { return running_.load(std::memory_order_acquire) == 0; };
  std::unique_lock lock = Await(finished_cv_, finished, finished);  // held for failures_, job_
  job_ = nullptr;
  std::vector<std::exception_ptr> failures = std::exchange(failures_, {});
  lock.unlock();
  if (our_failure) std::rethrow_exception(our_failure);
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

void ThreadTeam::Loop(int part) {
  std::uint64_t done = 0;
  for (;;) {
    const auto started = [&] { return started_.load(std::memory_order_acquire) != done; };
    // stopping_ is read under the mutex only: the spin watches the counter alone.
    std::unique_lock lock = Await(started_cv_, started, [&] { return stopping_ || started(); });
    if (stopping_) return;
    // Read together under the mutex: a thread not needed for one job may first wake for the
    // next.
    done = started_.load(std::memory_order_relaxed);
    const std::function<void(int)>* job = job_;
    const bool needed = part < parts_;
    lock.unlock();
    if (!needed) continue;
    // An exception leaving a thread's function ends the program: it goes to the caller.
    const std::exception_ptr failure = Attempt(*job, part);
    lock.lock();
    failures_[static_cast<std::size_t>(part)] = failure;
    const bool last = running_.fetch_sub(1, std::memory_order_release) == 1;
    lock.unlock();
    if (last) finished_cv_.notify_all();
  }
}

}  // namespace combobench
