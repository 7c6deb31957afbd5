/*
 * Gathers the separate probes into one snapshot; the load average is read only to learn whether
 * one exists, its figure dropped.
 */
#include "combobench/platform/Machine.h"

#include "combobench/platform/Processors.h"

namespace combobench {

Machine ReadMachine() {
  return {.cpu_model = CpuModel(),
          .logical_processors = LogicalProcessors(),
          .usable_processors = UsableProcessors(),
          .caches = Caches(),
          .operating_system = OperatingSystem(),
          .keeps_load_average = LoadAverage().has_value()};
}

}  // namespace combobench
