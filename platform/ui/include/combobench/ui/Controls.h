#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace combobench::ui {

// The root of everything that can send an event.
class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler; Sender is the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TColor { clBtnFace, clWindowText };

struct TFontDefinition {
  std::string_view Name;  // falls back to the system's sans-serif font where missing
  int Height;             // negative: character height in design pixels
  TColor Color;
};

// Geometry is in design pixels at the form's PixelsPerInch.
struct TFormDefinition {
  std::string_view Caption;
  int ClientWidth, ClientHeight;
  TColor Color;
  TFontDefinition Font;
  int PixelsPerInch;
};

struct TButtonDefinition {
  std::string_view Name, Caption;
  int Left, Top, Width, Height;
  int TabOrder;
};

// A rectangle in the screen's logical pixels.
struct TRect {
  int Left, Top, Width, Height;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A push button on a form, owned by the form.
class TButton : public TObject {
 public:
  virtual std::string Name() const = 0;
  virtual std::string Caption() const = 0;
  // Position within the form's client area, scaled to logical pixels.
  virtual TRect BoundsRect() const = 0;
  virtual int TabOrder() const = 0;
  // Behaves as a user's click: runs OnClick with this button as Sender; what it throws is shown
  // in the application's exception display, never passed on.
  virtual void Click() = 0;

  TNotifyEvent OnClick;

  struct Native;  // the toolkit's side, for the platform layer and its tests only
  virtual Native& native() const = 0;
};

// A top-level window built from a form definition. Its native window exists from construction,
// hidden until shown.
class TForm : public TObject {
 public:
  explicit TForm(const TFormDefinition& definition);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Creates a button on the form; buttons take focus in the order of their TabOrder.
  TButton& AddButton(const TButtonDefinition& definition);

  std::string Caption() const;
  int ClientWidth() const;
  int ClientHeight() const;
  // Logical pixels per design pixel.
  double Scale() const;
  // The buttons in the order the Tab key visits them.
  std::vector<TButton*> TabOrderList() const;

  void Show();
  void Close();
  bool Visible() const;

  struct Native;  // the toolkit's side, for the platform layer and its tests only
  Native& native() const { return *native_; }

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace combobench::ui
