#include "MessageBoxes.h"

#include <windows.h>

#include "Text.h"

namespace combobench::ui {
namespace {

// Where the next message box goes; read by the hook while MessageBoxW runs on this thread.
struct Placement {
  int x, y;
  HHOOK hook;
};
thread_local Placement placement = {-1, -1, nullptr};

// Moves the message box as it is activated: MessageBoxW itself places a box near its owner.
LRESULT CALLBACK PlaceMessageBox(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(wparam);
    RECT frame;
    GetWindowRect(box, &frame);
    int x = placement.x, y = placement.y;
    if (x == -1 && y == -1) {
      MONITORINFO monitor = {sizeof monitor, {}, {}, 0};
      GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
      const RECT& work = monitor.rcWork;
      x = work.left + (work.right - work.left - (frame.right - frame.left)) / 2;
      y = work.top + (work.bottom - work.top - (frame.bottom - frame.top)) / 2;
    }
    SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UnhookWindowsHookEx(placement.hook);
    placement.hook = nullptr;
    return 0;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A box owned by the window the user was working in: while it is up only that window is
// disabled, and when it closes that window is active again, its keyboard focus back. A box
// without an owner leaves the program with no active window until the user clicks it again, so
// that keys typed after closing the box went nowhere. Before any window exists (a failed
// start-up) the box has no owner, and disables whatever the thread has.
int ShowOwnedBox(const std::string& text, UINT type) {
  HWND owner = GetActiveWindow();
  return MessageBoxW(owner, Wide(text).c_str(), Wide(ApplicationTitle()).c_str(),
                     type | MB_SETFOREGROUND | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL));
}

}  // namespace

std::string ApplicationTitle() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return Utf8(name.substr(0, name.rfind(L'.')));
}

void ShowMessageBox(const std::string& text, int x, int y) {
  placement = {x, y, SetWindowsHookExW(WH_CBT, PlaceMessageBox, nullptr, GetCurrentThreadId())};
  ShowOwnedBox(text, MB_OK);
  if (placement.hook != nullptr) UnhookWindowsHookEx(placement.hook);
  placement.hook = nullptr;
}

void ShowErrorBox(const std::string& text) { ShowOwnedBox(text, MB_OK | MB_ICONERROR); }

}  // namespace combobench::ui
