#include "combobench/common/Processors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace combobench {

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    // Only a machine with more CPUs than the set holds (1,024) refuses; count the online ones.
    return LogicalProcessors();
  }
  return std::max(1, CPU_COUNT(&set));
}

int LogicalProcessors() { return std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN))); }

}  // namespace combobench
