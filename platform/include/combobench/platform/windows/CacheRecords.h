#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "combobench/platform/Machine.h"

namespace combobench::windows_caches {

// The caches of logical processor 0 of group 0 among `records`, as
// GetLogicalProcessorInformationEx(RelationCache) fills a buffer (records of varying size, each
// saying its own), ordered as Caches() orders them. Trace caches and other relations are left out.
std::vector<Cache> CachesOfFirstProcessor(std::span<const std::byte> records);

}  // namespace combobench::windows_caches
