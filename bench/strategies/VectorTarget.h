#pragma once

#include <stdexcept>
#include <string>

#include "combobench/common/VectorPath.h"
#include "combobench/common/VectorTarget.h"

namespace combobench {

// A strategy's code per vector path; null where it has none (or the compiler cannot build it,
// COMBOBENCH_X86_ONLY).
template <class... Parameters>
struct Variants {
  void (*portable)(Parameters...);
  void (*avx2)(Parameters...) = nullptr;
  void (*avx512)(Parameters...) = nullptr;
};

// Calls the variant for `path` with `args`. Throws std::invalid_argument, calling nothing, where
// the processor cannot run `path` or the strategy has no code for it.
template <class... Parameters, class... Arguments>
void Dispatch(VectorPath path, const Variants<Parameters...>& variants, Arguments&&... args) {
  RequireSupported(path);
  void (*chosen)(Parameters...) = path == VectorPath::Avx512 ? variants.avx512
                                  : path == VectorPath::Avx2 ? variants.avx2
                                                             : variants.portable;
  if (chosen == nullptr)
    throw std::invalid_argument(std::string("this strategy has no ") + Name(path) + " path");
  chosen(std::forward<Arguments>(args)...);
}

}  // namespace combobench
