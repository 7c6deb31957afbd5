#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace combobench::support {

// Whether the text holds a match of `pattern`, an ECMAScript regular expression, on every system:
// GoogleTest's own ContainsRegex and MatchesRegex take POSIX expressions on Linux but only a
// simple subset on Windows (no brackets).
MATCHER_P(ContainsRegex, pattern,
          std::string(negation ? "does not contain" : "contains") + " regular expression \"" +
              std::string(pattern) + "\"") {
  return std::regex_search(std::string(arg), std::regex(std::string(pattern)));
}

// Whether the whole text matches `pattern`, as ContainsRegex reads it.
MATCHER_P(MatchesRegex, pattern,
          std::string(negation ? "does not match" : "matches") + " regular expression \"" +
              std::string(pattern) + "\"") {
  return std::regex_match(std::string(arg), std::regex(std::string(pattern)));
}

}  // namespace combobench::support
