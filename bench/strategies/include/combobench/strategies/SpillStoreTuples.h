#pragma once

#include "combobench/enumeration/Combination.h"

namespace combobench {

// The tuple list in the window's order with one 8-byte store per record, whose last two bytes
// spill into the next record of the same innermost run and are overwritten by its store; the
// run's last record is stored as 4 + 2 bytes, so nothing is written past a run, nor past the
// list. Scalar code, the same on every processor.
void SpillStoreTuples(TCombinationList& list);

}  // namespace combobench
