#pragma once

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "combobench/bench/Options.h"

namespace combobench::bench::testing {

// The options of a command line without its program name, with no environment; a refusal
// throws its sentence.
inline Options Parsed(std::vector<std::string> args) {
  args.insert(args.begin(), "test");
  auto parsed = ParseOptions(args, [](const char*) -> const char* { return nullptr; });
  if (const auto* problem = std::get_if<std::string>(&parsed))
    throw std::invalid_argument(*problem);
  return std::get<Options>(parsed);
}

}  // namespace combobench::bench::testing
