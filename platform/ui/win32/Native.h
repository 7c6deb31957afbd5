#pragma once

// The Win32 side of forms and buttons: for this layer only, never for the program.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "combobench/ui/Controls.h"

namespace combobench::ui {

struct TButton::Native {
  HWND window;
};

class Win32Button final : public TButton {
 public:
  Win32Button(HWND window, const TButtonDefinition& definition, int id)
      : native_{window},
        name_(definition.Name),
        design_{definition.Left, definition.Top, definition.Width, definition.Height},
        tab_order_(definition.TabOrder),
        id_(id) {}
  ~Win32Button() override { DestroyWindow(native_.window); }

  std::string Name() const override { return name_; }
  std::string Caption() const override;
  TRect BoundsRect() const override;
  int TabOrder() const override { return tab_order_; }
  void Click() override { SendMessageW(native_.window, BM_CLICK, 0, 0); }
  Native& native() const override { return native_; }

  HWND window() const { return native_.window; }
  int id() const { return id_; }
  const TRect& design() const { return design_; }

 private:
  mutable Native native_;  // the window it names is not part of the button's own state
  std::string name_;
  TRect design_;  // at the form's PixelsPerInch
  int tab_order_;
  int id_;
};

struct TForm::Native {
  HWND window = nullptr;
  std::vector<std::unique_ptr<Win32Button>> buttons;  // in tab order
  int client_width = 0, client_height = 0;            // design pixels
  std::wstring font_name;
  int font_height = 0;
  int pixels_per_inch = 96;
  UINT dpi = 96;
  HFONT font = nullptr;
  bool main = false;     // closing it ends the message loop
  HWND focus = nullptr;  // the child that had the keyboard focus when the form was last active

  // Sizes the window and places and sets the font of every button for `dpi`.
  void Layout();
  // Gives the keyboard focus back to `focus`, or where none is kept to the first control in tab
  // order, as a dialog does.
  void RestoreFocus();
};

// Registers the window class of forms; once per process.
void RegisterFormClass();

}  // namespace combobench::ui
