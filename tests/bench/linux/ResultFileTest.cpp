#include "combobench/bench/ResultFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ResultFileFixture.h"

namespace combobench::bench {
namespace {

namespace fs = std::filesystem;

TEST_F(ResultFileTest, TheReplacedFilesPermissionsAreKept) {
  const fs::path path = folder / "r.json";
  Write(path, "earlier run");
  const auto kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path, kept);
  {
    ResultFile file(path.string());
    file.Commit("{\"new\": 1}");
  }
  EXPECT_EQ(Read(path), "{\"new\": 1}");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, kept);
}

// A name as long as the folder takes: the temporary file's suffix does not take it past that.
TEST_F(ResultFileTest, ANameAsLongAsTheFolderTakesIsWritten) {
  const fs::path path = folder / (std::string(250, 'a') + ".json");
  {
    ResultFile file(path.string());
    file.Commit("{}");
  }
  EXPECT_EQ(Read(path), "{}");
  EXPECT_EQ(Files(), 1u);
}

TEST_F(ResultFileTest, NoTemporaryFileOutlivesASignal) {
  const fs::path path = folder / "r.json";
  for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGALRM}) {
    EXPECT_EXIT(
        {
          ResultFile file(path.string());
          std::raise(stop);
        },
        ::testing::KilledBySignal(stop), "");
    EXPECT_TRUE(fs::is_empty(folder)) << "after signal " << stop;
  }
}

// nohup ignores SIGHUP so that the run outlives the terminal: it must stay ignored.
TEST_F(ResultFileTest, ASignalIgnoredAtStartStaysIgnored) {
  const fs::path path = folder / "r.json";
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        ResultFile file(path.string());
        std::raise(SIGHUP);
        file.Commit("whole");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Read(path), "whole");
  // And a default comes back once nothing is pending.
  struct sigaction before = {}, after = {};
  sigaction(SIGINT, nullptr, &before);
  { ResultFile file(path.string()); }
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(ResultFileTest, ALinkStaysALinkAndItsTargetIsReplacedInItsOwnFolder) {
  fs::create_directories(folder / "kept");
  Write(folder / "kept" / "target.json", "earlier run");
  fs::create_symlink("kept/target.json", folder / "middle");  // relative to the link's folder
  fs::create_symlink(folder / "middle", folder / "link.json");
  fs::create_symlink("kept/absent.json", folder / "dangling.json");
  {
    ResultFile file((folder / "link.json").string());
    EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), folder / "kept");
    file.Commit("new");
    ResultFile absent((folder / "dangling.json").string());
    absent.Commit("created");
  }
  EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
  EXPECT_TRUE(fs::is_symlink(folder / "middle"));
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.json"));
  EXPECT_EQ(Read(folder / "kept" / "target.json"), "new");
  EXPECT_EQ(Read(folder / "kept" / "absent.json"), "created");
  EXPECT_EQ(Files(), 4u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "kept"), {}), 2);
}

// What is not a regular file is written as it is: a FIFO's reader gets the text, and a pipe
// named by its descriptor (as the shell's >(...) passes /dev/fd/63) is written.
TEST_F(ResultFileTest, AFifoOrAPipeIsWrittenAsItIs) {
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  {
    ResultFile to_fifo(fifo.string());
    EXPECT_EQ(to_fifo.TemporaryPath(), "");
    to_fifo.Commit("through the fifo");
    ResultFile to_pipe("/dev/fd/" + std::to_string(pipe_ends[1]));
    to_pipe.Commit("through the pipe");
  }
  char text[64] = {};
  EXPECT_EQ(read(reader, text, sizeof text), 16);
  EXPECT_STREQ(text, "through the fifo");
  EXPECT_TRUE(fs::is_fifo(fifo));
  close(pipe_ends[1]);
  char piped[64] = {};
  EXPECT_EQ(read(pipe_ends[0], piped, sizeof piped), 16);
  EXPECT_STREQ(piped, "through the pipe");
  close(pipe_ends[0]);
  close(reader);
  EXPECT_EQ(Files(), 1u);
}

// /dev/stdout, or /dev/fd/3 from the shell's 3>>log, names an open file: it is written there,
// appended as the shell opened it, not replaced by a new file at the path.
TEST_F(ResultFileTest, ADescriptorsPathIsWrittenThroughTheDescriptor) {
  const fs::path log = folder / "log";
  const int descriptor = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(write(descriptor, "first\n", 6), 6);
  {
    ResultFile file("/dev/fd/" + std::to_string(descriptor));
    EXPECT_EQ(file.TemporaryPath(), "");
    file.Commit("second\n");
  }
  close(descriptor);
  EXPECT_EQ(Read(log), "first\nsecond\n");
  EXPECT_EQ(Files(), 1u);
}

TEST_F(ResultFileTest, SaysWhyADeviceOrALockedFolderCannotBeWritten) {
  const fs::path locked = folder / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const bool permissions_hold = access(locked.c_str(), W_OK) != 0;  // not as root

  const struct {
    fs::path path;
    const char* why;
  } cases[] = {
      {"/dev/full", "No space left on device"},
      {locked / "r.json", permissions_hold ? "Permission denied" : nullptr},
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
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(locked));
}

}  // namespace
}  // namespace combobench::bench
