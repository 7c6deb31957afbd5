#pragma once

#include <locale>

namespace combobench::testing {

// A German-style numeric locale that needs nothing installed on the machine.
inline std::locale CommaLocale() {
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  return std::locale(std::locale::classic(), new CommaPunct);  // the locale owns its facet
}

}  // namespace combobench::testing
