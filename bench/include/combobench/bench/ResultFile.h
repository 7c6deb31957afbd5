#pragma once

#include <string>
#include <string_view>

namespace combobench::bench {

// A file the suite writes when its run has finished, opened before the run starts so that a
// path that cannot be written costs nothing.
//
// Where the path is a regular file or absent, after following symbolic links (which stay
// links), the text goes to a temporary file "<target>.partial-<pid>" beside the file the links
// name, which Commit renames over it: the file is then whole or untouched, and keeps its
// permissions. Anything else is written as it is: a device (/dev/null), a FIFO, a file
// descriptor's path (/dev/stdout, /dev/fd/63 from the shell's >(...)).
//
// The temporary file is removed by the destructor, at exit and on every signal whose default
// action ends the process; a signal that was ignored or handled when the file was opened (as
// nohup ignores SIGHUP) is left so. At most four are pending at a time.
class ResultFile {
 public:
  // Opens `path` to hold `what` ("the results", "the summary"). Throws std::runtime_error
  // "cannot write <what> to <path>: <reason>." for no such folder, a folder, an existing file
  // this user may not write, a device that refuses writes (/dev/full), and whatever else the
  // system refuses.
  explicit ResultFile(std::string path, std::string what = "the results");
  // Removes the temporary file unless committed.
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // The temporary file; empty where the path is written as it is.
  const std::string& TemporaryPath() const { return temporary_; }
  // Writes `text` whole and puts the file in place; call it once. Throws std::runtime_error as
  // the constructor does, and the path is then as it was before (but for a device or a pipe,
  // which may have taken part of the text).
  void Commit(std::string_view text);

 private:
  std::string path_, what_;
  std::string target_;     // the file the links name, which the temporary file replaces
  std::string temporary_;  // empty when writing to `path_` directly
  int fd_ = -1;
  int slot_ = -1;  // of the temporary file among those the signal handler removes
};

}  // namespace combobench::bench
