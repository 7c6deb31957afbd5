#include "combobench/platform/Format.h"

#include <charconv>
#include <stdexcept>

namespace combobench {

const TFormatSettings& FormatSettings() {
  static const TFormatSettings settings = UserDefaultFormatSettings();
  return settings;
}

namespace {
// At start-up, as the platform the window imitates fills its format settings: not in a run.
[[maybe_unused]] const TFormatSettings& read_at_start = FormatSettings();
}  // namespace

std::string Format(std::string_view format, double value, const TFormatSettings& settings) {
  const auto placeholder = format.find('%');
  if (placeholder == std::string_view::npos || format.substr(placeholder, 2) != "%f" ||
      format.find('%', placeholder + 2) != std::string_view::npos)
    throw std::invalid_argument("format \"" + std::string(format) +
                                "\" must hold exactly one %f and no other directive");

  // Fixed notation of the largest double: 309 integer digits, sign, point, two decimals.
  char digits[320];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  if (error != std::errc()) throw std::invalid_argument("value cannot be formatted");
  const std::string_view number(digits, static_cast<std::size_t>(end - digits));
  const auto point = number.find('.');

  // Built in place, in one allocation at most.
  std::string text;
  text.reserve(format.size() + number.size() + settings.DecimalSeparator.size());
  text.append(format.substr(0, placeholder));
  if (point == std::string_view::npos) {
    text.append(number);
  } else {
    text.append(number.substr(0, point))
        .append(settings.DecimalSeparator)
        .append(number.substr(point + 1));
  }
  text.append(format.substr(placeholder + 2));
  return text;
}

}  // namespace combobench
