#include "platform/Format.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/CommaLocale.h"

namespace combobench {
namespace {

TEST(Format, FixedPointWithTwoDecimalsAndTheLocalesSeparator) {
  const std::locale classic = std::locale::classic();
  const std::locale comma = testing::CommaLocale();
  const struct {
    double value;
    const std::locale* locale;
    const char* text;
  } cases[] = {
      {0.0, &classic, "<0.00>"},       {2.5, &classic, "<2.50>"},    {2.5, &comma, "<2,50>"},
      {0.0049, &classic, "<0.00>"},    {1.2345, &classic, "<1.23>"}, {0.0001, &comma, "<0,00>"},
      {1234.567, &comma, "<1234,57>"},  // no digit grouping
  };
  for (const auto& c : cases) EXPECT_EQ(Format("<%f>", c.value, *c.locale), c.text) << c.value;
}

TEST(Format, KeepsTheRestOfTheTextByteForByte) {
  EXPECT_EQ(Format("1000 Times\uff0cAverage Time:%f ms", 3.25, std::locale::classic()),
            "1000 Times\xEF\xBC\x8C"
            "Average Time:3.25 ms");
}

TEST(Format, RejectsFormatsWithoutExactlyOneFloatPlaceholder) {
  for (const char* format : {"no placeholder", "%f and %f", "%d", "%s %f", "100%% %f", "%"}) {
    EXPECT_THROW(Format(format, 1.0, std::locale::classic()), std::invalid_argument) << format;
  }
}

TEST(Format, UserDefaultLocaleFollowsTheEnvironment) {
  // Whatever the machine has, formatting with it must work and keep two decimals.
  const std::string text = Format("%f", 2.5, UserDefaultLocale());
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(text.substr(0, 1) + text.substr(2), "250");
}

}  // namespace
}  // namespace combobench
