#include <locale>
#include <stdexcept>

#include "combobench/platform/Format.h"

namespace combobench {
namespace {

std::string Utf8(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | c >> 6);
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | c >> 12);
    bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | c >> 18);
    bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

}  // namespace

TFormatSettings UserDefaultFormatSettings() {
  std::locale user;
  try {
    user = std::locale("");  // LC_ALL, LC_NUMERIC, LANG
  } catch (const std::runtime_error&) {
    // The environment names a locale this machine lacks; the C library falls back the same way.
    return {};
  }
  // The wide facet holds the whole character, whatever the locale's encoding; the narrow one
  // keeps only its first byte.
  const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(user).decimal_point();
  return {Utf8(static_cast<char32_t>(point))};
}

}  // namespace combobench
