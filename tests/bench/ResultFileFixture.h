#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace combobench::bench {

// A folder of its own for each test, removed after it.
class ResultFileTest : public ::testing::Test {
 protected:
  ResultFileTest() {
    folder = std::filesystem::temp_directory_path() /
             ("combobench-result-" + std::to_string(std::random_device()()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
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
