#pragma once

#include <string>
#include <string_view>

namespace combobench {

// What formatting takes from the user's settings.
struct TFormatSettings {
  // UTF-8, whole: some locales use a character of several bytes (U+066B in Pashto).
  std::string DecimalSeparator = ".";
};

// The user's default format settings, read from the system now; those of the "C" locale where
// the system names a locale it does not have, as the C library does.
TFormatSettings UserDefaultFormatSettings();

// The user's default format settings as they were when the program started: read once, before
// main, so that formatting later reads nothing from the system and allocates nothing for them.
const TFormatSettings& FormatSettings();

// `format` with its one "%f" replaced by `value` in fixed-point notation with two decimals and the
// settings' decimal separator (no digit grouping); the text is the only allocation. Throws
// std::invalid_argument unless the format holds exactly one "%f" and no other '%'.
std::string Format(std::string_view format, double value,
                   const TFormatSettings& settings = FormatSettings());

}  // namespace combobench
