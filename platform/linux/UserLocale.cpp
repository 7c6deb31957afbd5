#include <stdexcept>

#include "platform/Format.h"

namespace combobench {

std::locale UserDefaultLocale() {
  try {
    return std::locale("");  // LC_ALL, LC_NUMERIC, LANG
  } catch (const std::runtime_error&) {
    // The environment names a locale this machine lacks; the C library falls back the same way.
    return std::locale::classic();
  }
}

}  // namespace combobench
