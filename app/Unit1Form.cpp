/*
 * Describes the main window as one constant table: the form's own properties first, then for each
 * button its geometry, the TForm1 field that points to it and the handler of its click.
 */
#include "combobench/app/Unit1Form.h"

namespace combobench {

using ui::TColor;

const ui::TFormResource<TForm1, 3>& Form1Resource() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const ui::TFormResource<TForm1, 3> resource = {
      .Definition = {.Caption = "Form1",
                     .ClientWidth = 1588,
                     .ClientHeight = 1114,
                     .Color = TColor::clBtnFace,
                     .Font = {.Name = "Segoe UI", .Height = -30, .Color = TColor::clWindowText},
                     .PixelsPerInch = 240},
      .Buttons = {{
          // Name, caption, left, top, width, height, tab order; field; handler.
          {{"Button1", "Button1", 700, 560, 188, 63, 0}, &TForm1::Button1, &TForm1::Button1Click},
          {{"Button2", "Button2", 700, 700, 188, 63, 1}, &TForm1::Button2, &TForm1::Button2Click},
          {{"Button3", "Button3", 700, 840, 188, 63, 2}, &TForm1::Button3, &TForm1::Button3Click},
      }},
  };
  return resource;
}

}  // namespace combobench
