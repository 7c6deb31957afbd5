#pragma once

#include <filesystem>
#include <vector>

#include "combobench/platform/Machine.h"

namespace combobench::linux_caches {

// The caches the kernel lists under `directory` (/sys/devices/system/cpu/cpu0/cache: index*/
// holding level, type and a size such as "48K"), ordered as Caches() orders them. Entries
// without a level, a known type or a size are left out; a missing directory gives none.
std::vector<Cache> CachesFromSysfs(const std::filesystem::path& directory);

}  // namespace combobench::linux_caches
