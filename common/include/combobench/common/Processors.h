#pragma once

namespace combobench {

// The logical processors this process may run on: those of its affinity mask, so that a run
// pinned to one CPU (taskset -c 1, start /affinity 2) counts one, however many the machine has.
// At least 1.
int UsableProcessors();

// The logical processors online in the machine, whatever this process's affinity. At least 1.
int LogicalProcessors();

}  // namespace combobench
