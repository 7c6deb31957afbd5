#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/Thread.h"
#include "platform/linux/NicePolicy.h"

namespace combobench {
namespace {

using linux_nice::NormalNice;
using linux_nice::TimeCriticalNice;

[[noreturn]] void ThrowThreadError(const char* what, int error) {
  throw EThreadError(std::string(what) + ": " + std::generic_category().message(error));
}

// Linux schedules threads by their own nice value. A real-time policy is deliberately not used:
// a long benchmark at SCHED_FIFO could starve the whole machine.
class NiceThread final : public TThread {
 public:
  void SetPriority(TThreadPriority priority) override {
    requested_ = priority;
    const int wanted = priority == TThreadPriority::tpTimeCritical ? TimeCriticalNice : NormalNice;
    if (setpriority(PRIO_PROCESS, id_, wanted) == 0) return;
    if (errno != EACCES && errno != EPERM)
      ThrowThreadError("cannot set the thread's nice value", errno);

    // Unprivileged: go as far as RLIMIT_NICE allows, and no further.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) ThrowThreadError("cannot read RLIMIT_NICE", errno);
    const int current = Nice();
    const int granted = linux_nice::GrantableNice(wanted, current, limit.rlim_cur);
    if (granted != current && setpriority(PRIO_PROCESS, id_, granted) != 0)
      ThrowThreadError("cannot set the thread's nice value", errno);
  }

  std::string ObtainedPriority() const override {
    const int nice = Nice();
    const bool critical = requested_ == TThreadPriority::tpTimeCritical;
    const std::string asked = critical ? "time-critical" : "normal";
    const int wanted = critical ? TimeCriticalNice : NormalNice;
    const std::string value = "nice " + std::to_string(nice);
    if (nice == wanted) return asked + " (" + value + ")";
    return value + " (" + asked + " asked; the system grants no more)";
  }

 private:
  int Nice() const {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_);
    if (nice == -1 && errno != 0) ThrowThreadError("cannot read the thread's nice value", errno);
    return nice;
  }

  id_t id_ = static_cast<id_t>(gettid());
  TThreadPriority requested_ = TThreadPriority::tpNormal;
};

}  // namespace

TThread& TThread::CurrentThread() {
  thread_local NiceThread thread;
  return thread;
}

}  // namespace combobench
