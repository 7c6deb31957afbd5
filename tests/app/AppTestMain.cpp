#include <gtest/gtest.h>

#include <cstdlib>

#include "combobench/ui/Application.h"

// The widgets need the one application object alive for the whole run.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  combobench::ui::TApplication application;
  return RUN_ALL_TESTS();
}
