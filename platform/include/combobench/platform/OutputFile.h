#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace combobench {

// A file written whole or not at all, opened before the text is known so that a path that cannot
// be written is refused first.
//
// Where the path is a regular file or absent (after following symbolic links on Linux, which
// stay links), the text goes to a temporary file "<target>.partial-<pid>" beside the file it
// replaces, which Commit renames over it: the file is then whole or untouched. Linux keeps the
// replaced file's permissions. Anything else is written as it is: a device (/dev/null, NUL), a
// FIFO or a pipe, a file descriptor's path (/dev/stdout, /dev/fd/63 from the shell's >(...)).
//
// The temporary file is removed by the destructor, at exit, and on every end of the process
// that the process sees: on Linux every signal whose default action ends it (one ignored or
// handled when the file was opened, as nohup ignores SIGHUP, is left so); on Windows Ctrl+C,
// Ctrl+Break and closing the console. At most four are pending at a time.
class OutputFile {
 public:
  // Opens `path`. Throws std::system_error with an errno value of std::generic_category() for no
  // such folder (ENOENT), a folder (EISDIR), an existing file this user may not write (EACCES), a
  // device that refuses writes (/dev/full: ENOSPC), and whatever else the system refuses.
  explicit OutputFile(const std::string& path);
  // Removes the temporary file unless committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The temporary file; empty where the path is written as it is.
  const std::string& TemporaryPath() const { return temporary_; }
  // Writes `text` whole, flushed to the disk, and puts the file in place; call it once. Throws
  // std::system_error as the constructor does, and the path is then as it was before (but for a
  // device or a pipe, which may have taken part of the text).
  void Commit(std::string_view text);

 private:
  std::string target_;       // the file the links name, which the temporary file replaces
  std::string temporary_;    // empty when writing to the path directly
  std::intptr_t file_ = -1;  // the descriptor (Linux) or handle (Windows); -1 when closed
  int slot_ = -1;            // of the temporary file among those removed at an end
};

// The path that discards what is written to it: "/dev/null", or "NUL" on Windows.
const char* NullDevice();

// What OutputFile replaces whole and what it writes as it is, in this system's words, wrapped
// at 88 columns: a sentence for a program's help.
const char* OutputFileKinds();

// `path` as the system compares file names: as it is on Linux; on Windows, where names that
// differ in case name one file, with its ASCII letters (the names people type) upper-cased.
std::filesystem::path::string_type ComparedName(const std::filesystem::path& path);

}  // namespace combobench
