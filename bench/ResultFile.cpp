/*
 * Opens the output file at construction, so a path that cannot be opened fails before Commit is
 * called, which then writes the text. Both steps turn a system_error into a runtime_error naming
 * the content, the path and the cause.
 */
#include "combobench/bench/ResultFile.h"

#include <stdexcept>
#include <system_error>

namespace combobench::bench {
namespace {

std::runtime_error CannotWrite(const std::string& what, const std::string& path,
                               const std::system_error& error) {
  return std::runtime_error("cannot write " + what + " to " + path + ": " + error.code().message() +
                            ".");
}

// The file, or one sentence saying why it cannot be written.
OutputFile Open(const std::string& path, const std::string& what) try {
  return OutputFile(path);
} catch (const std::system_error& error) {
  throw CannotWrite(what, path, error);
}

}  // namespace

// Open reads path_ and what_, so the class must declare file_ after both.
ResultFile::ResultFile(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)), file_(Open(path_, what_)) {}

void ResultFile::Commit(std::string_view text) {
  try {
    file_.Commit(text);
  } catch (const std::system_error& error) {
    throw CannotWrite(what_, path_, error);
  }
}

}  // namespace combobench::bench
