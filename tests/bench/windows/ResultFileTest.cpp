#include "combobench/bench/ResultFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "ResultFileFixture.h"

namespace combobench::bench {
namespace {

namespace fs = std::filesystem;

// What is not a file on a disk is written as it is: the null device takes the text and stays a
// device, and a named pipe's server reads it.
TEST_F(ResultFileTest, TheNullDeviceOrANamedPipeIsWrittenAsItIs) {
  const std::string name = "\\\\.\\pipe\\combobench-" + std::to_string(std::random_device()());
  const HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  {
    ResultFile to_null("NUL");
    EXPECT_EQ(to_null.TemporaryPath(), "");
    to_null.Commit("into nothing");
    ResultFile to_pipe(name);
    EXPECT_EQ(to_pipe.TemporaryPath(), "");
    to_pipe.Commit("through the pipe");
  }
  char text[64] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(server, text, sizeof text, &read, nullptr));
  EXPECT_EQ(read, 16u);
  EXPECT_STREQ(text, "through the pipe");
  CloseHandle(server);
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(fs::exists("NUL.partial-" + std::to_string(GetCurrentProcessId())));
}

// Ctrl+C in the console ends the run: its temporary file goes, and the file it would have
// replaced stays as it was. (Ctrl+Break and closing the console reach the same handler; Wine
// generates neither.)
TEST_F(ResultFileTest, NoTemporaryFileOutlivesCtrlC) {
  const fs::path path = folder / "r.json";
  Write(path, "earlier run");
  // Windows ends the process with STATUS_CONTROL_C_EXIT, Wine with 0; a status of 2 or more is the
  // child's own.
  const auto ended_by_ctrl_c = [](int status) {
    return status == static_cast<int>(STATUS_CONTROL_C_EXIT) || status == 0;
  };
  EXPECT_EXIT(
      {
        // A console of its own, which no other process shares: the event reaches this one.
        FreeConsole();
        if (!AllocConsole()) std::_Exit(2);
        SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl+C heard, whatever the parent set
        ResultFile file(path.string());
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) std::_Exit(3);
        Sleep(20000);
        std::_Exit(4);
      },
      ended_by_ctrl_c, "");
  EXPECT_EQ(Files(), 1u);
  EXPECT_EQ(Read(path), "earlier run");
}

}  // namespace
}  // namespace combobench::bench
