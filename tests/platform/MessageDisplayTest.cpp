/*
 * Checks that a message goes to the display installed last, that the end of a ScopedMessageDisplay
 * brings back the one before it, and that showing a message with none installed throws
 * std::logic_error.
 */
#include "combobench/platform/MessageDisplay.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/RecordingDisplay.h"

namespace combobench {
namespace {

using support::RecordingDisplay;

TEST(MessageDisplay, NoneInstalledIsAnError) {
  EXPECT_THROW(ShowMessagePos("text", -1, -1), std::logic_error);
}

TEST(MessageDisplay, InstalledDisplayShowsUntilItsScopeEndsThenThePreviousOneReturns) {
  RecordingDisplay outer, inner;
  {
    ScopedMessageDisplay install_outer(outer);
    {
      ScopedMessageDisplay install_inner(inner);
      ShowMessagePos("first", -1, -1);
    }
    ShowMessagePos("second", 10, 20);
  }
  // Both scopes have ended, so no display is left; the counts of one below show that "third"
  // reached neither.
  EXPECT_THROW(ShowMessagePos("third", -1, -1), std::logic_error);
  ASSERT_EQ(inner.shown.size(), 1u);
  EXPECT_EQ(inner.shown[0].text, "first");
  ASSERT_EQ(outer.shown.size(), 1u);
  EXPECT_EQ(outer.shown[0].text, "second");
  EXPECT_EQ(outer.shown[0].x, 10);
  EXPECT_EQ(outer.shown[0].y, 20);
}

}  // namespace
}  // namespace combobench
