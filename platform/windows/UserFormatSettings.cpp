#include <windows.h>

#include "combobench/platform/Format.h"

namespace combobench {

TFormatSettings UserDefaultFormatSettings() {
  // LOCALE_SDECIMAL holds at most three characters and the terminator.
  wchar_t separator[4] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4);
  if (length <= 1) return {};
  char bytes[16] = {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, separator, length - 1, bytes, sizeof bytes, nullptr, nullptr);
  if (size <= 0) return {};
  return {std::string(bytes, static_cast<std::size_t>(size))};
}

}  // namespace combobench
