#include "combobench/common/Processors.h"

#include <windows.h>

#include <algorithm>
#include <bit>

namespace combobench {

int UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  // A process spread over several processor groups has no single mask and gets 0: count them all.
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
    return LogicalProcessors();
  return std::max(1, std::popcount(static_cast<unsigned long long>(process)));
}

int LogicalProcessors() {
  return std::max(1, static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));
}

}  // namespace combobench
