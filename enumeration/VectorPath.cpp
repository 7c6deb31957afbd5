/*
 * Chooses between portable and AVX2 code by asking the processor, with an environment setting that
 * can only turn the vector path off.
 */
#include "enumeration/VectorPath.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace combobench {

bool Supported(VectorPath path) {
  switch (path) {
    case VectorPath::Portable:
      return true;
    case VectorPath::Avx2:
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
      return __builtin_cpu_supports("avx2");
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

bool IsTrueSetting(const char* value) {
  if (value == nullptr) return false;
  std::string lower(value);
  // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
  // the unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The whole text must match: "TRUE" passes, "1 " with a trailing space does not.
  return lower == "1" || lower == "true" || lower == "yes" || lower == "on";
}

VectorPath BestVectorPath() {
  // Looked up on each call and ahead of the processor check.
  if (IsTrueSetting(std::getenv("COMBOBENCH_PORTABLE"))) return VectorPath::Portable;
  return Supported(VectorPath::Avx2) ? VectorPath::Avx2 : VectorPath::Portable;
}

const char* Name(VectorPath path) {
  switch (path) {
    case VectorPath::Portable:
      return "portable";
    case VectorPath::Avx2:
      return "avx2";
  }
  return "unknown";
}

}  // namespace combobench
