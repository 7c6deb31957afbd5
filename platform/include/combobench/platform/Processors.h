#pragma once

// The processor counts moved to common, where the library's kept threads need them; the suite,
// the window and the machine probes still reach them here.
#include "combobench/common/Processors.h"
