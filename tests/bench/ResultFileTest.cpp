#include "combobench/bench/ResultFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ResultFileFixture.h"

namespace combobench::bench {
namespace {

namespace fs = std::filesystem;

TEST_F(ResultFileTest, TheResultAppearsWholeOnCommitAndNotBefore) {
  const fs::path path = folder / "r.json";
  Write(path, "earlier run");
  {
    ResultFile file(path.string());
    EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), folder);
    EXPECT_EQ(Read(path), "earlier run");
    file.Commit("{\"new\": 1}");
  }
  EXPECT_EQ(Read(path), "{\"new\": 1}");
  EXPECT_EQ(Files(), 1u) << "a temporary file is left";
}

TEST_F(ResultFileTest, WithoutCommitNothingIsLeftAndTheOldFileStays) {
  const fs::path path = folder / "r.json";
  Write(path, "earlier run");
  { ResultFile file(path.string()); }
  EXPECT_EQ(Read(path), "earlier run");
  EXPECT_EQ(Files(), 1u);
}

// A run killed outright (SIGKILL, the Task Manager) leaves its temporary file; a later run that
// gets the same process id must still write, and leaves the stale file alone.
TEST_F(ResultFileTest, AFileLeftByAKilledRunDoesNotStopTheNext) {
  const fs::path path = folder / "r.json";
  fs::path stale;
  { stale = ResultFile(path.string()).TemporaryPath(); }  // the name this process takes first
  Write(stale, "{\"half\": ");
  {
    ResultFile file(path.string());
    EXPECT_NE(file.TemporaryPath(), stale.string());
    file.Commit("whole");
  }
  EXPECT_EQ(Read(path), "whole");
  EXPECT_EQ(Read(stale), "{\"half\": ");
}

// std::exit skips the destructors, as Google Benchmark's own exits do.
TEST_F(ResultFileTest, NoTemporaryFileOutlivesExit) {
  const fs::path path = folder / "r.json";
  EXPECT_EXIT(
      {
        static ResultFile* file = new ResultFile(path.string());
        (void)file;
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_TRUE(fs::is_empty(folder)) << "after exit";
}

TEST_F(ResultFileTest, SaysWhyAFileCannotBeWritten) {
  const fs::path read_only = folder / "read-only.json";
  Write(read_only, "kept");
  fs::permissions(read_only,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const bool permissions_hold = !std::ofstream(read_only, std::ios::app);  // not as root

  const struct {
    fs::path path;
    const char* why;
  } cases[] = {
      {folder / "missing" / "r.json", "No such file or directory"},
      {folder, "Is a directory"},
      {read_only, permissions_hold ? "Permission denied" : nullptr},
  };
  for (const auto& c : cases) {
    if (c.why == nullptr) continue;  // root may write anywhere: tests/bench/outputs.sh runs these
    try {
      ResultFile file(c.path.string(), "the summary");
      ADD_FAILURE() << c.path << " accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(),
                "cannot write the summary to " + c.path.string() + ": " + c.why + ".");
    }
  }
  EXPECT_EQ(Read(read_only), "kept");
  EXPECT_EQ(Files(), 1u);
  fs::permissions(read_only, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace combobench::bench
