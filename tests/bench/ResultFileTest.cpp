#include "combobench/bench/ResultFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace combobench::bench {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ResultFileTest : public ::testing::Test {
 protected:
  ResultFileTest() {
    folder = fs::temp_directory_path() / ("combobench-result-" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  ~ResultFileTest() override { fs::remove_all(folder); }

  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder;
};

TEST_F(ResultFileTest, TheResultAppearsWholeOnCommitAndNotBefore) {
  const fs::path path = folder / "r.json";
  Write(path, "earlier run");
  {
    ResultFile file(path.string());
    Write(file.TemporaryPath(), "{\"new\": 1}");
    EXPECT_EQ(Read(path), "earlier run");
    file.Commit();
  }
  EXPECT_EQ(Read(path), "{\"new\": 1}");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "a temporary file is left";
}

TEST_F(ResultFileTest, WithoutCommitNothingIsLeftAndTheOldFileStays) {
  const fs::path path = folder / "r.json";
  Write(path, "earlier run");
  { ResultFile file(path.string()); }
  EXPECT_EQ(Read(path), "earlier run");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

TEST_F(ResultFileTest, AStoppedRunLeavesNoFile) {
  const fs::path path = folder / "r.json";
  for (int stop : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          ResultFile file(path.string());
          Write(file.TemporaryPath(), "{\"half\": ");
          std::raise(stop);
        },
        ::testing::KilledBySignal(stop), "");
    EXPECT_TRUE(fs::is_empty(folder)) << "after signal " << stop;
  }
}

TEST_F(ResultFileTest, SaysWhyAFileCannotBeWritten) {
  const fs::path locked = folder / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const bool permissions_hold = access(locked.c_str(), W_OK) != 0;  // not as root

  const struct {
    fs::path path;
    const char* why;
  } cases[] = {
      {folder / "missing" / "r.json", "No such file or directory"},
      {folder, "Is a directory"},
      {locked / "r.json", permissions_hold ? "Permission denied" : nullptr},
  };
  for (const auto& c : cases) {
    if (c.why == nullptr) continue;  // root may write anywhere
    try {
      ResultFile file(c.path.string());
      ADD_FAILURE() << c.path << " accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr("cannot write the results to " + c.path.string()));
      EXPECT_THAT(error.what(), HasSubstr(c.why));
    }
  }
  fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace combobench::bench
