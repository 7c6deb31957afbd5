#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <mutex>
#include <system_error>

#include "combobench/platform/Thread.h"
#include "combobench/platform/linux/NicePolicy.h"

namespace combobench {
namespace {

using linux_nice::TimeCriticalNice;

[[noreturn]] void ThrowThreadError(const char* what, int error) {
  throw EThreadError(std::string(what) + ": " + std::generic_category().message(error));
}

int NiceOf(id_t thread) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, thread);
  if (nice == -1 && errno != 0) ThrowThreadError("cannot read the thread's nice value", errno);
  return nice;
}

// Normal priority is what the program was started with (10 under `nice -n 10`), not always 0:
// a user who niced the program keeps it niced after a run.
int NormalNice() {
  static const int nice = getpriority(PRIO_PROCESS, 0);  // the main thread's, read at load
  return nice;
}
[[maybe_unused]] const int read_at_load = NormalNice();

void TellOnceThatTheRaiseWasRefused(int granted) {
  static std::once_flag told;
  std::call_once(told, [granted] {
    std::cerr << "combobench: the system refuses time-critical priority (nice -20) to this user, "
                 "so runs are timed at nice "
              << granted
              << "; to grant it, raise the user's RLIMIT_NICE (a 'nice' line in "
                 "/etc/security/limits.conf) or give the program CAP_SYS_NICE.\n";
  });
}

// Linux schedules threads by their own nice value. A real-time policy is deliberately not used:
// a long benchmark at SCHED_FIFO could starve the whole machine.
class NiceThread final : public TThread {
 public:
  void SetPriority(TThreadPriority priority) override {
    requested_ = priority;
    const int wanted = Wanted();
    if (setpriority(PRIO_PROCESS, id_, wanted) == 0) return;
    if (errno != EACCES && errno != EPERM)
      ThrowThreadError("cannot set the thread's nice value", errno);

    // Unprivileged: go as far as RLIMIT_NICE allows, and no further.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) ThrowThreadError("cannot read RLIMIT_NICE", errno);
    const int current = NiceOf(id_);
    const int granted = linux_nice::GrantableNice(wanted, current, limit.rlim_cur);
    if (granted != current && setpriority(PRIO_PROCESS, id_, granted) != 0)
      ThrowThreadError("cannot set the thread's nice value", errno);
    if (priority == TThreadPriority::tpTimeCritical) TellOnceThatTheRaiseWasRefused(granted);
  }

  std::string ObtainedPriority() const override {
    const int nice = NiceOf(id_);
    const std::string asked =
        requested_ == TThreadPriority::tpTimeCritical ? "time-critical" : "normal";
    const std::string value = "nice " + std::to_string(nice);
    if (nice == Wanted()) return asked + " (" + value + ")";
    return value + " (" + asked + " asked; the system grants no more)";
  }

 private:
  int Wanted() const {
    return requested_ == TThreadPriority::tpTimeCritical ? TimeCriticalNice : NormalNice();
  }

  id_t id_ = static_cast<id_t>(gettid());
  TThreadPriority requested_ = TThreadPriority::tpNormal;
};

}  // namespace

TThread& TThread::CurrentThread() {
  thread_local NiceThread thread;
  return thread;
}

namespace {
// The main thread's object, made at start-up so that no timed run allocates it.
[[maybe_unused]] TThread& main_thread = TThread::CurrentThread();
}  // namespace

}  // namespace combobench
