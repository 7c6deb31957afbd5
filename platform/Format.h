#pragma once

#include <locale>
#include <string>
#include <string_view>

namespace combobench {

// The user's default locale settings; the classic "C" locale where the system names none it has.
std::locale UserDefaultLocale();

// `format` with its one "%f" replaced by `value` in fixed-point notation with two decimals and the
// locale's decimal separator (no digit grouping). Throws std::invalid_argument unless the format
// holds exactly one "%f" and no other '%'.
std::string Format(std::string_view format, double value,
                   const std::locale& locale = UserDefaultLocale());

}  // namespace combobench
