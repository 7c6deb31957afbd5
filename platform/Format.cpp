#include "combobench/platform/Format.h"

#include <charconv>
#include <stdexcept>

namespace combobench {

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
  std::string number(digits, end);
  if (const auto point = number.find('.'); point != std::string::npos)
    number.replace(point, 1, settings.DecimalSeparator);

  std::string text;
  text.reserve(format.size() + number.size());
  text.append(format.substr(0, placeholder)).append(number).append(format.substr(placeholder + 2));
  return text;
}

}  // namespace combobench
