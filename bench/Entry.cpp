/*
 * Gives entries that are built only for listing a throwing pass.
 */
#include "combobench/bench/Entry.h"

#include <stdexcept>

namespace combobench::bench {

std::int64_t UnbuiltPass() {
  throw std::logic_error("an entry built for listing its name has no list to write");
}

}  // namespace combobench::bench
