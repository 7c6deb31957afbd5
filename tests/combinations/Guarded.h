#pragma once

// A span of the caller's memory with garbage on both sides, to see that a writer stores exactly
// where it should.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace combobench::combinations::testing {

// No mask of a space has every bit pattern 0xEE..., and no number is 0xEE.
template <class Element>
inline constexpr Element Garbage = static_cast<Element>(0xEEEEEEEEEEEEEEEEu);

template <class Element>
class Guarded {
 public:
  // `size` elements, `before` garbage ones in front (so that the span starts at any alignment)
  // and 128 bytes' worth behind.
  explicit Guarded(std::size_t size, std::size_t before = 16)
      : before_(before), size_(size), buffer_(before + size + 128 / sizeof(Element)) {
    Spoil();
  }

  std::span<Element> Span() { return {buffer_.data() + before_, size_}; }
  void Spoil() { std::fill(buffer_.begin(), buffer_.end(), Garbage<Element>); }

  // Whether the span holds `expected` and everything around it is still garbage. Compared in
  // bulk first (element by element is slow under the sanitizers), then searched for the first
  // difference.
  ::testing::AssertionResult Holds(std::span<const Element> expected) const {
    if (expected.size() != size_) return ::testing::AssertionFailure() << "sizes differ";
    std::vector<Element> wanted(buffer_.size(), Garbage<Element>);
    std::copy(expected.begin(), expected.end(),
              wanted.begin() + static_cast<std::ptrdiff_t>(before_));
    if (std::memcmp(wanted.data(), buffer_.data(), buffer_.size() * sizeof(Element)) == 0)
      return ::testing::AssertionSuccess();
    const auto i = static_cast<std::size_t>(
        std::mismatch(buffer_.begin(), buffer_.end(), wanted.begin()).first - buffer_.begin());
    const bool inside = i >= before_ && i < before_ + size_;
    return ::testing::AssertionFailure()
           << (inside ? "entry " : "outside the span, element ") << (inside ? i - before_ : i)
           << " is " << +buffer_[i] << ", not " << +wanted[i];
  }
  // Whether nothing at all was written.
  ::testing::AssertionResult Untouched() const {
    for (std::size_t i = 0; i < buffer_.size(); ++i)
      if (buffer_[i] != Garbage<Element>)
        return ::testing::AssertionFailure() << "element " << i << " was written";
    return ::testing::AssertionSuccess();
  }

 private:
  std::size_t before_, size_;
  std::vector<Element> buffer_;
};

}  // namespace combobench::combinations::testing
