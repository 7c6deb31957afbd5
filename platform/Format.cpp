#include "combobench/platform/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace combobench {

const TFormatSettings& FormatSettings() {
  static const TFormatSettings settings = UserDefaultFormatSettings();
  return settings;
}

namespace {
// At start-up, as the platform the window imitates fills its format settings: not in a run.
[[maybe_unused]] const TFormatSettings& read_at_start = FormatSettings();

// `value` in fixed notation with two decimals, rounded half up from its shortest decimal form: an
// average of whole milliseconds over 1000 passes, 0.145, is "0.15" as written, where rounding the
// double itself (0.14499...) gave "0.14", and ties went up or down with each binary error.
// Written into `buffer`, which the shortest form of the largest double and a carry fit in.
template <std::size_t Size>
std::string_view TwoDecimals(double value, char (&buffer)[Size]) {
  static_assert(Size >= 330);
  char* const start = buffer;
  // Room behind for a point and two zeros, or for a carry into a new leading digit.
  const auto [shortest_end, error] =
      std::to_chars(start, start + Size - 3, value, std::chars_format::fixed);
  if (error != std::errc()) throw std::invalid_argument("value cannot be formatted");
  char* end = shortest_end;
  if (!std::isfinite(value)) return {start, end};  // "inf", "nan"
  char* const point = std::find(start, end, '.');
  const bool up = std::distance(point, end) > 3 && point[3] >= '5';
  if (point == end) *end++ = '.';
  while (end - point < 3) *end++ = '0';
  end = point + 3;
  char* const first = start + (*start == '-' ? 1 : 0);
  if (up) {
    char* digit = end - 1;
    for (; digit >= first; --digit) {
      if (*digit == '.') continue;
      if (*digit != '9') {
        ++*digit;
        break;
      }
      *digit = '0';
    }
    if (digit < first) {  // 9.995 -> 10.00: one more digit in front
      std::copy_backward(first, end, end + 1);
      *first = '1';
      ++end;
    }
  }
  return {start, end};
}

}  // namespace

std::string Format(std::string_view format, double value, const TFormatSettings& settings) {
  const auto placeholder = format.find('%');
  if (placeholder == std::string_view::npos || format.substr(placeholder, 2) != "%f" ||
      format.find('%', placeholder + 2) != std::string_view::npos)
    throw std::invalid_argument("format \"" + std::string(format) +
                                "\" must hold exactly one %f and no other directive");

  // Fixed notation of the largest double: 309 integer digits, sign, point, decimals, a carry.
  char digits[330];
  const std::string_view number = TwoDecimals(value, digits);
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
