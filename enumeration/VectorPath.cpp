#include "enumeration/VectorPath.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace combobench {

bool Supported(VectorPath path) {
  if (path == VectorPath::Portable) return true;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

void RequireSupported(VectorPath path) {
  if (!Supported(path))
    throw std::invalid_argument(std::string("this processor cannot run the ") + Name(path) +
                                " path");
}

VectorPath BestVectorPath() {
  const char* forced = std::getenv("COMBOBENCH_PORTABLE");
  if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "0") != 0)
    return VectorPath::Portable;
  return Supported(VectorPath::Avx2) ? VectorPath::Avx2 : VectorPath::Portable;
}

const char* Name(VectorPath path) { return path == VectorPath::Avx2 ? "avx2" : "portable"; }

}  // namespace combobench
