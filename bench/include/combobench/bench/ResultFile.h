#pragma once

#include <string>
#include <string_view>

#include "combobench/platform/OutputFile.h"

namespace combobench::bench {

// A file the suite writes when its run has finished, opened before the run starts so that a
// path that cannot be written costs nothing. Written whole or not at all, as OutputFile says: a
// regular file through a temporary file "<target>.partial-<pid>" beside it, removed on every end
// of the process the process can see; a device, a FIFO or a pipe as it is.
class ResultFile {
 public:
  // Opens `path` to hold `what` ("the results", "the summary"). Throws std::runtime_error
  // "cannot write <what> to <path>: <reason>." for no such folder, a folder, an existing file
  // this user may not write, a device that refuses writes (/dev/full), and whatever else the
  // system refuses.
  explicit ResultFile(std::string path, std::string what = "the results");

  // The temporary file; empty where the path is written as it is.
  const std::string& TemporaryPath() const { return file_.TemporaryPath(); }
  // Writes `text` whole and puts the file in place; call it once. Throws std::runtime_error as
  // the constructor does, and the path is then as it was before (but for a device or a pipe,
  // which may have taken part of the text).
  void Commit(std::string_view text);

 private:
  std::string path_, what_;
  OutputFile file_;
};

}  // namespace combobench::bench
