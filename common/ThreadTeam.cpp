#include "combobench/common/ThreadTeam.h"

#include <stdexcept>
#include <string>
#include <system_error>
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
  slots_ = std::vector<Slot>(static_cast<std::size_t>(threads));
  workers_.reserve(static_cast<std::size_t>(threads - 1));
  int part = 1;
  try {
    for (; part < threads; ++part) workers_.emplace_back([this, part] { Loop(part); });
  } catch (const std::system_error& error) {
    Stop();  // the threads already started end before the exception leaves
    // Said whole: the system's words alone ("Resource temporarily unavailable") name no cause.
    throw std::system_error(error.code(), "could not start thread " + std::to_string(part + 1) +
                                              " of a team of " + std::to_string(threads));
  } catch (...) {
    Stop();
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
void ThreadTeam::Await(std::condition_variable& changed, Spun spun, Waited waited) {
  if (spun()) return;
  if (spin_ > std::chrono::nanoseconds::zero()) {
    const auto deadline = std::chrono::steady_clock::now() + spin_;
    do {
      for (int i = 0; i < 64; ++i)
        if (spun()) return;
    } while (std::chrono::steady_clock::now() < deadline);
  }
  std::unique_lock lock(mutex_);
  changed.wait(lock, waited);
}

void ThreadTeam::Wake(std::condition_variable& changed) {
  // A side about to sleep checks under the mutex: once we have held it, it either saw the change
  // or is asleep and hears the notification.
  { std::lock_guard lock(mutex_); }
  changed.notify_all();
}

void ThreadTeam::Run(int parts, const std::function<void(int)>& job) {
  if (parts < 1 || parts > Threads())
    throw std::invalid_argument("a team of " + std::to_string(Threads()) + " threads cannot run " +
                                std::to_string(parts) + " parts");
  if (parts == 1) return job(0);
  job_ = &job;
  const std::uint64_t word =
      (started_.load(std::memory_order_relaxed) / JobNumber + 1) * JobNumber +
      static_cast<std::uint64_t>(parts);
  started_.store(word, std::memory_order_release);
  Wake(started_cv_);
  // Not rethrown yet: the kept threads may still be using `job`, which lives in our caller's
  // frame.
  std::exception_ptr failure = Attempt(job, 0);
  const auto finished = [&] {
    for (int part = 1; part < parts; ++part)
      if (slots_[static_cast<std::size_t>(part)].done.load() != word) return false;
    return true;
  };
  // Before it sleeps, the caller says so under the mutex and looks at the slots once more; a
  // thread that finishes looks for that after it writes its slot. All four are sequentially
  // consistent, so at least one of the two sides sees the other's write.
  bool slept = false;
  Await(finished_cv_, finished, [&] {
    caller_asleep_.store(slept = true);
    return finished();
  });
  // Left alone otherwise: every finishing thread reads its line.
  if (slept) caller_asleep_.store(false, std::memory_order_relaxed);
  // job_ is left as it is: it shares started_'s line, which the waiting threads read, and none
  // reads it again before the next job has set it.
  // Every kept failure cleared, so that none outlives its job. Only a slot that holds one is
  // written.
  for (std::size_t part = 1; part < static_cast<std::size_t>(parts); ++part) {
    Slot& slot = slots_[part];
    if (!slot.failure) continue;
    std::exception_ptr theirs = std::exchange(slot.failure, nullptr);
    if (!failure) failure = std::move(theirs);
  }
  if (failure) std::rethrow_exception(failure);
}

void ThreadTeam::Loop(int part) {
  std::uint64_t done = 0;  // the job word last seen
  for (;;) {
    std::uint64_t word = done;
    const auto started = [&] { return (word = started_.load(std::memory_order_acquire)) != done; };
    bool stop = false;
    // stopping_ is read under the mutex only, by a thread about to sleep: the destructor runs
    // once no job is left, so a spinning thread gives up and then sees it.
    Await(started_cv_, started, [&] { return (stop = stopping_) || started(); });
    if (stop) return;
    done = word;
    // A thread not needed for this job never reads job_: the caller does not wait for it.
    if (static_cast<std::uint64_t>(part) >= word % JobNumber) continue;
    // An exception leaving a thread's function ends the program: it goes to the caller.
    Slot& slot = slots_[static_cast<std::size_t>(part)];
    slot.failure = Attempt(*job_, part);
    slot.done.store(word);
    if (caller_asleep_.load()) Wake(finished_cv_);
  }
}

}  // namespace combobench
