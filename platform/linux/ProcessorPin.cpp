/*
 * Pins by narrowing the calling thread's affinity mask to one CPU, having saved the whole mask,
 * which the destructor sets again.
 */
#include "combobench/platform/ProcessorPin.h"

#include <sched.h>

#include <cerrno>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace combobench {

struct ProcessorPin::Before {
  cpu_set_t set;
};

int CurrentProcessor() {
  const int processor = sched_getcpu();
  if (processor < 0)
    throw std::runtime_error("cannot tell which CPU the thread runs on: " +
                             std::generic_category().message(errno));
  return processor;
}

// The mask is read first because both the check and the restoring need it. A throw from here means
// the destructor never runs, and the thread's mask has not been changed.
ProcessorPin::ProcessorPin(int processor) : before_(std::make_unique<Before>()) {
  CPU_ZERO(&before_->set);
  if (sched_getaffinity(0, sizeof before_->set, &before_->set) != 0)
    throw std::runtime_error("cannot read the CPUs the thread may run on: " +
                             std::generic_category().message(errno));
  // The range is tested before CPU_ISSET, since the set holds only CPUs 0 to CPU_SETSIZE - 1.
  if (processor < 0 || processor >= CPU_SETSIZE || !CPU_ISSET(processor, &before_->set))
    throw std::invalid_argument("CPU " + std::to_string(processor) +
                                " is not one this thread may run on");
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0)
    throw std::runtime_error("cannot keep the thread on CPU " + std::to_string(processor) + ": " +
                             std::generic_category().message(errno));
}

ProcessorPin::~ProcessorPin() {
  // The 0 means the calling thread, hence the rule that the pin ends where it began. A destructor
  // must not throw, so failure is only printed.
  if (sched_setaffinity(0, sizeof before_->set, &before_->set) != 0)
    std::cerr << "combobench: cannot give the thread back its CPUs: "
              << std::generic_category().message(errno) << "\n";
}

}  // namespace combobench
