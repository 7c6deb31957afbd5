#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "support/Environment.h"

namespace combobench::bench {

// A folder of its own for each test, removed after it. On Windows a death test's child runs the
// test from the start, fixture included: it takes the folder its parent made, named in the
// environment it inherits.
class ResultFileTest : public ::testing::Test {
 protected:
  ResultFileTest() {
    constexpr const char* Variable = "COMBOBENCH_RESULT_FILE_TEST_FOLDER";
    if (const char* parents = std::getenv(Variable);
        parents != nullptr && ::testing::internal::InDeathTestChild()) {
      folder = parents;
      return;
    }
    folder = std::filesystem::temp_directory_path() /
             ("combobench-result-" + std::to_string(std::random_device()()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    support::SetEnvironment(Variable, folder.string().c_str());
  }
  ~ResultFileTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::size_t Files() const {
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  std::filesystem::path folder;
};

}  // namespace combobench::bench
