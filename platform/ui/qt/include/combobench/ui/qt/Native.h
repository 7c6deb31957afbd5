#pragma once

// The toolkit side of forms and buttons: for the Qt layer and its tests, never for the program.

#include <QPushButton>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "combobench/ui/Controls.h"

namespace combobench::ui {

struct TButton::Native {
  QPushButton* widget;  // owned by the form's window
};

class QtButton final : public TButton {
 public:
  QtButton(QPushButton& widget, std::string name, int tab_order)
      : native_{&widget}, name_(std::move(name)), tab_order_(tab_order) {}

  std::string Name() const override { return name_; }
  std::string Caption() const override { return native_.widget->text().toStdString(); }
  TRect BoundsRect() const override;
  int TabOrder() const override { return tab_order_; }
  void Click() override { native_.widget->click(); }
  Native& native() const override { return native_; }

 private:
  mutable Native native_;  // what it refers to is not part of the button's own state
  std::string name_;
  int tab_order_;
};

struct TForm::Native {
  std::unique_ptr<QWidget> window;
  std::vector<std::unique_ptr<QtButton>> buttons;  // in tab order
  double scale = 1.0;
};

}  // namespace combobench::ui
