#include "combobench/platform/OutputFile.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace combobench {
namespace {

// Windows' errors as the errno values whose messages users know from the Linux build.
int Errno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

std::system_error Failure(int error) { return {error, std::generic_category()}; }
std::system_error LastFailure() { return Failure(Errno(GetLastError())); }

// What the console handler removes. The handler runs on a thread of its own, which may wait for
// the lock while the main thread adds or releases a file.
constexpr int Slots = 4;
std::mutex guard;
std::string pending[Slots];
bool in_use[Slots] = {};
int slots_used = 0;

extern "C" void RemovePending() {
  const std::lock_guard lock(guard);
  // The file may still be open (shared for deletion): it goes when the process's handles close.
  for (int slot = 0; slot < Slots; ++slot)
    if (in_use[slot]) DeleteFileA(pending[slot].c_str());
}

// Ctrl+C, Ctrl+Break, the console closed, the user logging off or the system shutting down.
BOOL WINAPI RemovePendingAndStop(DWORD event) {
  RemovePending();
  // Ended here with the status Windows' own handler gives, which Wine's does not (it ended with
  // 0, so that a script took an interrupted run for a whole one).
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;  // on to the system's own handler, which ends the process
}

int Hold(const std::string& path) {
  static const bool at_exit = std::atexit(RemovePending) == 0;  // for std::exit, never returning
  (void)at_exit;
  const std::lock_guard lock(guard);
  int slot = 0;
  while (slot < Slots && in_use[slot]) ++slot;
  if (slot == Slots) throw std::logic_error("too many output files pending");
  pending[slot] = path;
  in_use[slot] = true;
  if (slots_used++ == 0) SetConsoleCtrlHandler(RemovePendingAndStop, TRUE);
  return slot;
}

void Release(int slot) {
  if (slot < 0) return;
  const std::lock_guard lock(guard);
  in_use[slot] = false;
  if (--slots_used == 0) SetConsoleCtrlHandler(RemovePendingAndStop, FALSE);
}

HANDLE Handle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

OutputFile::OutputFile(const std::string& path) {
  constexpr DWORD Shared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // Opening what stands at the path for writing asks whether this user may write it, and tells a
  // device (NUL, CON) or a pipe from a file on a disk.
  const HANDLE existing = CreateFileA(path.c_str(), GENERIC_WRITE, Shared, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      throw Failure(EISDIR);
    if (error != ERROR_FILE_NOT_FOUND) throw Failure(Errno(error));
  } else if (GetFileType(existing) != FILE_TYPE_DISK) {
    file_ = reinterpret_cast<std::intptr_t>(existing);
    return;
  } else {
    CloseHandle(existing);
  }

  target_ = path;
  // A file left by a killed run with the same process id is left alone: another name is taken.
  // Shared for deletion, so that the console handler can remove it while it is open.
  const std::string stem = target_ + ".partial-" + std::to_string(GetCurrentProcessId());
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary_ = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
    file = CreateFileA(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
      throw Failure(Errno(error));
  }
  try {
    slot_ = Hold(temporary_);
  } catch (...) {
    CloseHandle(file);
    DeleteFileA(temporary_.c_str());
    throw;
  }
  file_ = reinterpret_cast<std::intptr_t>(file);
}

OutputFile::~OutputFile() {
  if (file_ != -1) CloseHandle(Handle(file_));
  if (slot_ >= 0) DeleteFileA(temporary_.c_str());
  Release(slot_);
}

void OutputFile::Commit(std::string_view text) {
  const HANDLE file = Handle(file_);
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
    if (!WriteFile(file, text.data(), chunk, &written, nullptr)) throw LastFailure();
    text.remove_prefix(written);
  }
  if (!temporary_.empty() && !FlushFileBuffers(file)) throw LastFailure();
  const BOOL closed = CloseHandle(file);
  file_ = -1;
  if (!closed) throw LastFailure();
  if (temporary_.empty()) return;
  if (!MoveFileExA(temporary_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw LastFailure();
  Release(slot_);
  slot_ = -1;
}

const char* NullDevice() { return "NUL"; }

const char* OutputFileKinds() {
  return "A regular file is replaced whole when the run has finished, never\n"
         "half-written; a device such as NUL or a named pipe is written as it is.\n";
}

std::filesystem::path::string_type ComparedName(const std::filesystem::path& path) {
  std::wstring name = path.native();
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  return name;
}

}  // namespace combobench
