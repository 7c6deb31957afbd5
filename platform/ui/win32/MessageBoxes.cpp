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
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(ApplicationTitle()).c_str(),
              MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
  if (placement.hook != nullptr) UnhookWindowsHookEx(placement.hook);
  placement.hook = nullptr;
}

void ShowErrorBox(const std::string& text) {
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(ApplicationTitle()).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace combobench::ui
