#include "combobench/platform/Format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/Environment.h"

namespace combobench {
namespace {

TEST(Format, FixedPointWithTwoDecimalsAndTheWholeSeparator) {
  const struct {
    double value;
    const char* separator;
    const char* text;
  } cases[] = {
      {0.0, ".", "<0.00>"},
      {2.5, ".", "<2.50>"},
      {2.5, ",", "<2,50>"},
      {0.0049, ".", "<0.00>"},
      {1.2345, ".", "<1.23>"},
      {0.0001, ",", "<0,00>"},
      {1234.567, ",", "<1234,57>"},          // no digit grouping
      {2.5, "\u066B", "<2\u066B50>"},        // a separator of two bytes
      {1e15, ",", "<1000000000000000,00>"},  // digits beyond a short string's room
      // Half up from the value as written, whichever way the double lies from it: whole
      // milliseconds over 1000 or 10000 passes.
      {145 / 1000.0, ".", "<0.15>"},    // 0.14499... as a double
      {125 / 1000.0, ".", "<0.13>"},    // a double exactly halfway
      {135 / 1000.0, ".", "<0.14>"},    // 0.13500...01
      {1245 / 10000.0, ".", "<0.12>"},  // below half
      {2.675, ",", "<2,68>"},
      {9.995, ".", "<10.00>"},  // the carry makes a new digit
      {99.999, ".", "<100.00>"},
      {-0.005, ".", "<-0.01>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format("<%f>", c.value, {c.separator}), c.text) << c.value << " " << c.separator;
}

TEST(Format, KeepsTheRestOfTheTextByteForByte) {
  // The expected literal is split after the three bytes of U+FF0C because a hex escape swallows
  // each hex digit that follows, and the A of "Average" is one.
  EXPECT_EQ(Format("1000 Times\uff0cAverage Time:%f ms", 3.25, {}),
            "1000 Times\xEF\xBC\x8C"
            "Average Time:3.25 ms");
}

TEST(Format, RejectsFormatsWithoutExactlyOneFloatPlaceholder) {
  // "100%% %f" is refused as well, although printf would read the doubled sign as a plain percent.
  for (const char* format : {"no placeholder", "%f and %f", "%d", "%s %f", "100%% %f", "%"}) {
    try {
      Format(format, 1.0, {});
      ADD_FAILURE() << format << " accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), "format \"" + std::string(format) +
                                  "\" must hold exactly one %f and no other directive");
    }
  }
}

#ifndef _WIN32
// Locales come from the environment: LC_ALL wins over the rest.
class UserFormatSettings : public ::testing::Test {
 protected:
  // Removed for the length of each test, so that LC_ALL, set in the test body, decides alone.
  support::ScopedEnvironment numeric{"LC_NUMERIC", ""};
  support::ScopedEnvironment lang{"LANG", ""};
};

TEST_F(UserFormatSettings, ALocaleTheMachineLacksFallsBackToThePoint) {
  support::ScopedEnvironment all("LC_ALL", "xx_NOWHERE.UTF-8");
  EXPECT_EQ(UserDefaultFormatSettings().DecimalSeparator, ".");
  EXPECT_EQ(Format("%f", 2.5, UserDefaultFormatSettings()), "2.50");
}

TEST_F(UserFormatSettings, ASeparatorOfSeveralBytesIsTakenWhole) {
  // Pashto (Afghanistan) separates decimals with U+066B, two bytes in UTF-8. Built here, so that
  // the test needs no locale installed system-wide.
  const auto folder = std::filesystem::temp_directory_path() / "combobench-locales";
  const auto locale = folder / "ps_AF.UTF-8";
  if (!std::filesystem::exists(locale / "LC_NUMERIC")) {
    std::filesystem::create_directories(folder);
    const std::string command =
        "localedef -c -i ps_AF -f UTF-8 '" + locale.string() + "' >/dev/null 2>&1";
    // The exit status is ignored on purpose: whether the LC_NUMERIC file exists afterwards decides
    // between testing and skipping. The folder is left in place, so a later run finds the file and
    // skips the build.
    [[maybe_unused]] const int status = std::system(command.c_str());
  }
  if (!std::filesystem::exists(locale / "LC_NUMERIC"))
    GTEST_SKIP() << "localedef could not build ps_AF.UTF-8 (the 'locales' package is missing)";
  // LOCPATH tells the C library which folder to search for the locale that LC_ALL names, so both
  // must be set before the settings are read.
  support::ScopedEnvironment path("LOCPATH", folder.c_str());
  support::ScopedEnvironment all("LC_ALL", "ps_AF.UTF-8");
  EXPECT_EQ(UserDefaultFormatSettings().DecimalSeparator, "\u066B");
  EXPECT_EQ(Format("%f", 2.5, UserDefaultFormatSettings()),
            "2\u066B"
            "50");
}
#endif

TEST(Format, UserDefaultSettingsFollowTheEnvironment) {
  // Whatever the machine has, formatting with it must work and keep two decimals.
  const std::string text = Format("%f", 2.5, UserDefaultFormatSettings());
  // Four bytes are the least possible: "2", a separator of at least one byte, "50". Stopping here
  // also keeps size() - 2 below from wrapping on a shorter text.
  ASSERT_GE(text.size(), 4u);
  EXPECT_EQ(text.substr(0, 1), "2");
  EXPECT_EQ(text.substr(text.size() - 2), "50");
}

}  // namespace
}  // namespace combobench
