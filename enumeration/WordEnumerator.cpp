#include "combobench/enumeration/WordEnumerator.h"

namespace combobench {

constinit GuardedList<TDataList> GuardedWordList{};
constinit TDataList& WordList = GuardedWordList.list;

std::int32_t EnumAllWords() {
  // The stored word is the scratch byte widened: defined, and its lowest byte is 0. Read once
  // through volatile, so that the compiler cannot see a constant and turn each short innermost
  // run into a memset call, which costs several times the stores themselves.
  volatile std::uint8_t scratch = 0;
  const std::uint64_t word = scratch;

  std::uint64_t* cursor = WordList.data();
  for (std::uint8_t a = 1; a <= 28; ++a)
    for (std::uint8_t b = a + 1; b <= 29; ++b)
      for (std::uint8_t c = b + 1; c <= 30; ++c)
        for (std::uint8_t d = c + 1; d <= 31; ++d)
          for (std::uint8_t e = d + 1; e <= 32; ++e)
            for (std::uint8_t f = e + 1; f <= 33; ++f) *cursor++ = word;
  return CombinationCount;
}

}  // namespace combobench
