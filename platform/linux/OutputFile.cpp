#include "combobench/platform/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace combobench {
namespace {

namespace fs = std::filesystem;

// Every signal whose default action ends the process.
constexpr std::array StopSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,   SIGTRAP,   SIGABRT,
                                    SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,  SIGUSR2,   SIGPIPE,
                                    SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,  SIGVTALRM, SIGPROF,
                                    SIGIO,   SIGPWR,  SIGSYS,  SIGSTKFLT};

// What the signal handler removes: fixed buffers, since a handler may not allocate.
constexpr int Slots = 4;
char pending[Slots][PATH_MAX] = {};
volatile std::sig_atomic_t in_use[Slots] = {};
int slots_used = 0;
// The actions the handler replaced, put back when no file is pending.
struct sigaction replaced[StopSignals.size()] = {};
bool installed[StopSignals.size()] = {};

extern "C" void RemovePending() {
  for (int slot = 0; slot < Slots; ++slot)
    if (in_use[slot]) unlink(pending[slot]);
}

extern "C" void RemovePendingAndStop(int signal) {
  RemovePending();
  // The action is the default again (SA_RESETHAND): the signal ends the process on return.
  raise(signal);
}

int Hold(const std::string& path) {
  static const bool at_exit = std::atexit(RemovePending) == 0;  // for std::exit, never returning
  (void)at_exit;
  int slot = 0;
  while (slot < Slots && in_use[slot]) ++slot;
  if (slot == Slots) throw std::logic_error("too many output files pending");
  std::memcpy(pending[slot], path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the name before the handler sees it
  in_use[slot] = 1;
  if (slots_used++ == 0) {
    for (std::size_t i = 0; i < StopSignals.size(); ++i) {
      struct sigaction action = {};
      action.sa_handler = RemovePendingAndStop;
      action.sa_flags = SA_RESETHAND;
      sigfillset(&action.sa_mask);
      sigaction(StopSignals[i], nullptr, &replaced[i]);
      // Only the default: an ignored signal (nohup) stays ignored, a handler stays in charge.
      installed[i] = (replaced[i].sa_flags & SA_SIGINFO) == 0 && replaced[i].sa_handler == SIG_DFL;
      if (installed[i]) sigaction(StopSignals[i], &action, nullptr);
    }
  }
  return slot;
}

void Release(int slot) {
  if (slot < 0) return;
  in_use[slot] = 0;
  if (--slots_used == 0)
    for (std::size_t i = 0; i < StopSignals.size(); ++i)
      if (installed[i]) sigaction(StopSignals[i], &replaced[i], nullptr);
}

// Whether `folder` is a process's folder of file descriptors, as /dev/fd is, whose entries name
// open files rather than paths.
bool DescriptorFolder(const fs::path& folder) {
  char real[PATH_MAX];
  if (realpath(folder.empty() ? "." : folder.c_str(), real) == nullptr) return false;
  const std::string_view path(real);
  return path.starts_with("/proc/") && path.ends_with("/fd");
}

std::system_error Failure(int error) { return {error, std::generic_category()}; }

}  // namespace

OutputFile::OutputFile(const std::string& path) {
  struct stat status = {};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) throw Failure(errno);
  if (exists && S_ISDIR(status.st_mode)) throw Failure(EISDIR);
  bool direct = exists && !S_ISREG(status.st_mode);

  // The file the links name: where the temporary file goes, and what it replaces.
  target_ = path;
  for (int links = 0; !direct; ++links) {
    struct stat link = {};
    if (lstat(target_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    const fs::path folder = fs::path(target_).parent_path();
    if (DescriptorFolder(folder)) {
      direct = true;
      break;
    }
    if (links == 40) throw Failure(ELOOP);
    std::error_code error;
    const fs::path next = fs::read_symlink(target_, error);
    if (error) throw Failure(error.value());
    target_ = next.is_absolute() ? next.string() : (folder / next).string();
  }

  if (direct) {
    // Appending, so that a descriptor the shell opened for appending is appended to.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw Failure(errno);
    // Writing nothing asks the device whether it takes writes: /dev/full says no here.
    if (write(fd, "", 0) < 0) {
      const int error = errno;
      close(fd);
      throw Failure(error);
    }
    file_ = fd;
    return;
  }
  if (exists) {
    // rename would replace a file this user may not write: ask as the shell's '>' would.
    const int probe = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) throw Failure(errno);
    close(probe);
    // Nor may rename replace, in a sticky folder such as /tmp, a file neither it nor its folder is
    // this user's, though '>' may write it: refused now, not once the run has ended.
    struct stat folder = {};
    const std::string parent = fs::path(target_).parent_path().string();
    if (stat(parent.empty() ? "." : parent.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
        geteuid() != 0 && status.st_uid != geteuid() && folder.st_uid != geteuid())
      throw Failure(EPERM);
  }
  // A file left by a killed run with the same process id is left alone: another name is taken.
  // The name is cut short where the suffix would take it past the folder's longest name, which
  // the target's own name may reach.
  const std::size_t slash = target_.rfind('/'), start = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = start == 0 ? "." : target_.substr(0, start);
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t name_max = longest > 0 ? std::size_t(longest) : NAME_MAX;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // Piece by piece: GCC 12 warns falsely (-Wrestrict) on "-" + a string.
    std::string suffix = ".partial-" + std::to_string(getpid());
    if (attempt > 0) (suffix += '-') += std::to_string(attempt);
    const std::size_t name = std::min(target_.size() - start, name_max - suffix.size());
    temporary_ = target_.substr(0, start + name) + suffix;
    if (temporary_.size() >= PATH_MAX) throw Failure(ENAMETOOLONG);
    fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) throw Failure(errno);
  }
  try {
    slot_ = Hold(temporary_);
  } catch (...) {
    close(fd);
    unlink(temporary_.c_str());
    throw;
  }
  file_ = fd;
  if (exists) fchmod(fd, status.st_mode & 07777);  // best effort, as an editor keeps them
}

OutputFile::~OutputFile() {
  if (file_ >= 0) close(static_cast<int>(file_));
  if (slot_ >= 0) unlink(temporary_.c_str());
  Release(slot_);
}

void OutputFile::Commit(std::string_view text) {
  const int fd = static_cast<int>(file_);
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw Failure(errno);
    text.remove_prefix(std::size_t(written));
  }
  if (!temporary_.empty() && fsync(fd) != 0) throw Failure(errno);
  const int closed = close(fd);
  file_ = -1;
  if (closed != 0) throw Failure(errno);
  if (temporary_.empty()) return;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw Failure(errno);
  Release(slot_);
  slot_ = -1;
}

const char* NullDevice() { return "/dev/null"; }

const char* OutputFileKinds() {
  return "A regular file (or a symbolic link to one, which stays a link) is\n"
         "replaced whole when the run has finished, never half-written; a device, a FIFO or a\n"
         "pipe such as >(gzip > r.gz) is written as it is.\n";
}

std::filesystem::path::string_type ComparedName(const std::filesystem::path& path) {
  return path.native();
}

}  // namespace combobench
