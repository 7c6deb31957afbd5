/*
 * Implements forms and buttons directly on Win32 windows. Each form window carries a pointer to
 * its Native in its user data, and FormProcedure uses it to route clicks, focus, density changes
 * and closing. Layout computes sizes and the font from the stored design values, so the
 * constructor, AddButton and a density change all end in that call. Keyboard use rests on three
 * things kept in step: the focused button, the default button style and the z-order of the child
 * windows.
 */
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "MessageBoxes.h"
#include "Native.h"
#include "Text.h"

namespace combobench::ui {
namespace {

constexpr wchar_t FormClass[] = L"TForm";

// Per-monitor DPI functions arrived with Windows 10; looked up so that older systems still run.
template <class Function>
Function User32Function(const char* name) {
  // Null where user32.dll lacks the function; both callers test for that and fall back.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT WindowDpi(HWND window) {
  static const auto get_dpi = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  if (get_dpi != nullptr) return get_dpi(window);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return UINT(dpi);
}

// Returns the outer rectangle around a client area placed at (0, 0). Its left and top are normally
// negative, so the window's size is right - left by bottom - top, not right by bottom.
RECT FrameFor(int client_width, int client_height, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust =
      User32Function<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT rect = {0, 0, client_width, client_height};
  if (adjust != nullptr) {
    adjust(&rect, style, FALSE, ex_style, dpi);
  } else {
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return rect;
}

Win32Button* FindButton(TForm::Native& form, int id) {
  for (const auto& button : form.buttons)
    if (button->id() == id) return button.get();
  return nullptr;
}

Win32Button* FindButton(TForm::Native& form, HWND window) {
  for (const auto& button : form.buttons)
    if (button->window() == window) return button.get();
  return nullptr;
}

// The focused button is the default one, drawn so and pressed by Enter, as a focused button of
// the form's toolkit is; the dialog manager moves the default along only as Tab moves the focus,
// so after a click or at start Enter pressed nothing.
void MakeDefault(TForm::Native& form, HWND focused) {
  for (const auto& button : form.buttons)
    SendMessageW(button->window(), BM_SETSTYLE,
                 button->window() == focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// Messages sent before WM_NCCREATE find no pointer and take the default path. WM_NCCREATE itself
// stores the pointer and then still reaches DefWindowProcW, whose result lets creation go on.
LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<TForm::Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wparam, lparam);

  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        if (Win32Button* button = FindButton(*form, LOWORD(wparam))) {
          MakeDefault(*form, button->window());
          RunGuarded([button] {
            if (button->OnClick) button->OnClick(button);
          });
          return 0;
        }
      }
      break;
    case WM_DPICHANGED: {
      // Set before Layout, which scales by it. The window first takes the rectangle Windows
      // suggests; Layout then keeps that position and sets the size from the design.
      form->dpi = HIWORD(wparam);
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      form->Layout();
      return 0;
    }
    // The form keeps its control's focus while another window is active (a message box) and gives
    // it back when it is active again; without this the focus stayed on the form itself, at start
    // and after every box, and Space or Enter pressed nothing until Tab.
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) form->focus = focus;
      } else if (HIWORD(wparam) == 0) {  // not minimised
        form->RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      form->RestoreFocus();
      return 0;
    // Asked by the dialog manager for the button Enter presses: the focused one.
    case DM_GETDEFID:
      if (const Win32Button* button = FindButton(*form, GetFocus()))
        return MAKELRESULT(button->id(), DC_HASDEFID);
      break;
    case WM_CLOSE:
      // The form object lives on; its window is only hidden, as a closed form is.
      ShowWindow(window, SW_HIDE);
      // Ends the message loop in TApplication::Run; closing another form leaves the program
      // running.
      if (form->main) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD FormExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

}  // namespace

// Registers once, on the first call; a failure is remembered too, so later calls throw again.
void RegisterFormClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW form_class = {};
    form_class.cbSize = sizeof form_class;
    form_class.lpfnWndProc = FormProcedure;
    form_class.hInstance = GetModuleHandleW(nullptr);
    form_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    form_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // clBtnFace
    form_class.lpszClassName = FormClass;
    return RegisterClassExW(&form_class);
  }();
  if (atom == 0) throw std::runtime_error("cannot register the form's window class");
}

std::string Win32Button::Caption() const {
  wchar_t text[256] = {};
  const int length = GetWindowTextW(native_.window, text, 256);
  return Utf8(std::wstring_view(text, std::size_t(length)));
}

TRect Win32Button::BoundsRect() const {
  RECT rect;
  GetWindowRect(native_.window, &rect);
  // A RECT is two points in memory, so mapping 2 points converts both corners from screen to the
  // form's client coordinates.
  MapWindowPoints(nullptr, GetParent(native_.window), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Works from the design values, not the current bounds, so rounding does not build up over
// repeated density changes. MulDiv rounds to nearest: 75 design pixels at 120 dpi on a 96-per-inch
// design give 93.75, hence 94. A window the user has resized returns to its design size.
void TForm::Native::Layout() {
  const auto scaled = [this](int design) { return MulDiv(design, int(dpi), pixels_per_inch); };
  const RECT frame =
      FrameFor(scaled(client_width), scaled(client_height), FormStyle, FormExStyle, dpi);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Kept until the loop below has given every button the new font, as the buttons go on using the
  // old one until then.
  HFONT old_font = font;
  // Character height, hence negative; GDI's font mapper substitutes a sans-serif face where the
  // named one is missing.
  font = CreateFontW(-scaled(font_height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, font_name.c_str());
  for (const auto& button : buttons) {
    const TRect& d = button->design();
    MoveWindow(button->window(), scaled(d.Left), scaled(d.Top), scaled(d.Width), scaled(d.Height),
               TRUE);
    SendMessageW(button->window(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (old_font != nullptr) DeleteObject(old_font);
}

void TForm::Native::RestoreFocus() {
  // The remembered control may be unset or already destroyed; then the first tab stop is taken,
  // and a form without one leaves the focus as it is.
  HWND to = focus != nullptr && IsChild(window, focus) ? focus : nullptr;
  if (to == nullptr) to = GetNextDlgTabItem(window, nullptr, FALSE);
  if (to == nullptr) return;
  SetFocus(to);
  MakeDefault(*this, to);
}

TForm::TForm(const TFormDefinition& definition) : native_(std::make_unique<Native>()) {
  RegisterFormClass();
  // Filled in before CreateWindowExW, and Native must not move afterwards: the window keeps this
  // address.
  Native& form = *native_;
  form.client_width = definition.ClientWidth;
  form.client_height = definition.ClientHeight;
  form.font_name = Wide(definition.Font.Name);
  form.font_height = std::abs(definition.Font.Height);
  form.pixels_per_inch = definition.PixelsPerInch;
  // Default placement; the size follows once the window knows its monitor's density.
  form.window = CreateWindowExW(FormExStyle, FormClass, Wide(definition.Caption).c_str(), FormStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                nullptr, GetModuleHandleW(nullptr), &form);
  if (form.window == nullptr) throw std::runtime_error("cannot create the form's window");
  form.dpi = WindowDpi(form.window);
  form.Layout();
}

TForm::~TForm() {
  // The button objects go first, so messages sent during DestroyWindow find none of them.
  // DestroyWindow takes the child windows with it, and the font is freed last, when no control
  // uses it.
  native_->buttons.clear();
  DestroyWindow(native_->window);
  if (native_->font != nullptr) DeleteObject(native_->font);
}

TButton& TForm::AddButton(const TButtonDefinition& definition) {
  Native& form = *native_;
  // Ids follow the order of adding, not the tab order: 100, 101 and so on. They stay clear of IDOK
  // (1) and IDCANCEL (2), which the dialog manager can send for Enter and Esc.
  const int id = 100 + int(form.buttons.size());
  HWND window = CreateWindowExW(0, L"BUTTON", Wide(definition.Caption).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                                form.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) throw std::runtime_error("cannot create a button");
  auto button = std::make_unique<Win32Button>(window, definition, id);
  Win32Button& added = *button;

  auto& buttons = form.buttons;
  buttons.push_back(std::move(button));
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const auto& a, const auto& b) { return a->TabOrder() < b->TabOrder(); });
  // The Tab key follows the children's z-order.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    SetWindowPos(buttons[i]->window(), i == 0 ? HWND_TOP : buttons[i - 1]->window(), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  form.Layout();
  return added;
}

std::string TForm::Caption() const {
  wchar_t text[256] = {};
  const int length = GetWindowTextW(native_->window, text, 256);
  return Utf8(std::wstring_view(text, std::size_t(length)));
}

int TForm::ClientWidth() const {
  RECT client;
  GetClientRect(native_->window, &client);
  return client.right;
}

int TForm::ClientHeight() const {
  RECT client;
  GetClientRect(native_->window, &client);
  return client.bottom;
}

// On a monitor of 144 dpi a 96-per-inch design gives 1.5; the value changes when the form moves to
// another density.
double TForm::Scale() const { return double(native_->dpi) / native_->pixels_per_inch; }

std::vector<TButton*> TForm::TabOrderList() const {
  std::vector<TButton*> order;
  // Walks the real child windows from the top of the z-order, which is the order AddButton
  // arranged, and skips those without a tab stop.
  for (HWND child = GetWindow(native_->window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    for (const auto& button : native_->buttons)
      if (button->window() == child && (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP))
        order.push_back(button.get());
  return order;
}

void TForm::Show() {
  ShowWindow(native_->window, SW_SHOW);
  UpdateWindow(native_->window);
}

// Takes the same path as the user's close button: returns after WM_CLOSE has hidden the window
// and, for the main form, asked the loop to end.
void TForm::Close() { SendMessageW(native_->window, WM_CLOSE, 0, 0); }

bool TForm::Visible() const { return IsWindowVisible(native_->window) != FALSE; }

}  // namespace combobench::ui
