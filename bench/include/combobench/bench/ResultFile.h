#pragma once

#include <string>

namespace combobench::bench {

// The file Google Benchmark writes its results to, made whole or not at all: it writes to a
// temporary file beside `path`, which Commit renames to `path`. Until then, and when the run is
// stopped by SIGINT, SIGTERM or SIGHUP, the temporary file is removed and `path` is untouched.
// At most one exists at a time.
class ResultFile {
 public:
  // Creates the temporary file. Throws std::runtime_error saying why it cannot be written (no
  // such folder, permission denied, `path` is a folder).
  explicit ResultFile(std::string path);
  // Removes the temporary file unless committed.
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Where Google Benchmark is to write.
  const std::string& TemporaryPath() const { return temporary_; }
  // Puts the finished file in place. Throws std::runtime_error when it cannot.
  void Commit();

 private:
  std::string path_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace combobench::bench
