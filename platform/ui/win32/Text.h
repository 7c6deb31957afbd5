/*
 * Converts between UTF-8 and UTF-16 with two API calls each way: the first measures, the second
 * fills a string of exactly that size.
 */
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace combobench::ui {

// The program's texts are UTF-8; Windows takes UTF-16.
inline std::wstring Wide(std::string_view text) {
  // The API treats a length of zero as an error, so empty text returns early.
  if (text.empty()) return {};
  // The length is passed explicitly, so the view needs no terminator and none is counted.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

inline std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), size, nullptr,
                      nullptr);
  return narrow;
}

}  // namespace combobench::ui
