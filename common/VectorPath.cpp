#include "combobench/common/VectorPath.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace combobench {
namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The vector paths are built with BMI1 and BMI2 too (trailing-zero counts, shifts by a
// register), which every processor with AVX2 has had so far; a processor without them is held
// to the portable path rather than trusted.
bool BitManipulation() { return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"); }
#endif

}  // namespace

bool Supported(VectorPath path) {
  switch (path) {
    case VectorPath::Portable:
      return true;
    case VectorPath::Avx2:
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
      return __builtin_cpu_supports("avx2") && BitManipulation();
#else
      return false;
#endif
    case VectorPath::Avx512:
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
      // Byte shuffles and masked stores on 512-bit registers need BW and VL beside F.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && BitManipulation();
#else
      return false;
#endif
  }
  return false;  // a value outside the enumeration
}

void RequireSupported(VectorPath path) {
  if (!Supported(path))
    throw std::invalid_argument(std::string("this processor cannot run the ") + Name(path) +
                                " path");
}

std::vector<VectorPath> SupportedPaths() {
  std::vector<VectorPath> paths;
  for (VectorPath path : {VectorPath::Portable, VectorPath::Avx2, VectorPath::Avx512})
    if (Supported(path)) paths.push_back(path);
  return paths;
}

VectorPath BestVectorPath() { return SupportedPaths().back(); }

const char* Name(VectorPath path) {
  switch (path) {
    case VectorPath::Portable:
      return "portable";
    case VectorPath::Avx2:
      return "avx2";
    case VectorPath::Avx512:
      return "avx512";
  }
  return "unknown";
}

}  // namespace combobench
