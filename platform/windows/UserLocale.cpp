#include <windows.h>

#include "platform/Format.h"

namespace combobench {
namespace {

// Only the decimal separator is taken from the user's settings: the formats use nothing else.
class UserDecimalPoint final : public std::numpunct<char> {
 public:
  explicit UserDecimalPoint(char point) : point_(point) {}

 protected:
  char do_decimal_point() const override { return point_; }

 private:
  char point_;
};

}  // namespace

std::locale UserDefaultLocale() {
  wchar_t separator[8] = {};
  char point = '.';
  // A separator outside ASCII (none is in use) keeps the point.
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 1 &&
      separator[0] < 0x80 && separator[1] == L'\0')
    point = static_cast<char>(separator[0]);
  return std::locale(std::locale::classic(), new UserDecimalPoint(point));  // owns the facet
}

}  // namespace combobench
