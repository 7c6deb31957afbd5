#include "combobench/bench/ResultFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace combobench::bench {
namespace {

constexpr std::array StopSignals = {SIGINT, SIGTERM, SIGHUP};

// What the signal handler removes; a fixed buffer, since the handler may not allocate.
char pending[4096] = {};

extern "C" void RemovePendingAndStop(int signal) {
  if (pending[0] != '\0') unlink(pending);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::runtime_error CannotWrite(const std::string& path, int error) {
  return std::runtime_error("cannot write the results to " + path + ": " +
                            std::generic_category().message(error) + ".");
}

}  // namespace

ResultFile::ResultFile(std::string path)
    : path_(std::move(path)), temporary_(path_ + ".partial-" + std::to_string(getpid())) {
  if (pending[0] != '\0') throw std::logic_error("a result file is pending already");
  if (temporary_.size() >= sizeof pending) throw CannotWrite(path_, ENAMETOOLONG);
  std::error_code ignored;
  if (std::filesystem::is_directory(path_, ignored)) throw CannotWrite(path_, EISDIR);
  const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw CannotWrite(path_, errno);
  close(fd);
  std::memcpy(pending, temporary_.c_str(), temporary_.size() + 1);
  for (int signal : StopSignals) std::signal(signal, RemovePendingAndStop);
}

ResultFile::~ResultFile() {
  for (int signal : StopSignals) std::signal(signal, SIG_DFL);
  pending[0] = '\0';
  if (!committed_) unlink(temporary_.c_str());
}

void ResultFile::Commit() {
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) throw CannotWrite(path_, errno);
  committed_ = true;
}

}  // namespace combobench::bench
