/*
 * Builds forms and their buttons out of Qt widgets. The constructor turns design pixels into
 * logical ones through one scale, fixed for the form's life, and AddButton uses the same scale to
 * place each push button in the window. A click travels from Qt's signal through RunGuarded to the
 * button's OnClick. The window owns the Qt widgets, while the form keeps the wrapper objects
 * sorted by tab order.
 */
#include <QFont>
#include <QFontDatabase>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "MessageBoxes.h"
#include "combobench/ui/qt/Native.h"

namespace combobench::ui {
namespace {

// Qt lays out in logical pixels of 96 per inch and follows each monitor's density from there.
constexpr double LogicalPixelsPerInch = 96.0;

// Rounds to the nearest pixel: at 120 pixels per inch the scale is 96 / 120 = 0.8, so 33 design
// pixels give 26.4 and become 26.
int Scaled(int design, double scale) { return static_cast<int>(std::lround(design * scale)); }

QFont FormFont(const TFontDefinition& definition, double scale) {
  const QString family =
      QString::fromUtf8(definition.Name.data(), qsizetype(definition.Name.size()));
  QFont font = QFontDatabase::hasFamily(family)
                   ? QFont(family)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // The sign of Height is dropped, and at least 1 is kept because Qt rejects a pixel size of zero
  // or less.
  font.setPixelSize(std::max(1, Scaled(std::abs(definition.Height), scale)));
  return font;
}

}  // namespace

TRect QtButton::BoundsRect() const {
  const QRect r = native_.widget->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

TForm::TForm(const TFormDefinition& definition) : native_(std::make_unique<Native>()) {
  // Must come first: the calls to Scale() below read it.
  native_->scale = LogicalPixelsPerInch / definition.PixelsPerInch;
  native_->window = std::make_unique<QWidget>();
  QWidget& window = *native_->window;
  window.setWindowTitle(
      QString::fromUtf8(definition.Caption.data(), qsizetype(definition.Caption.size())));
  window.resize(Scaled(definition.ClientWidth, Scale()), Scaled(definition.ClientHeight, Scale()));

  QPalette palette = window.palette();
  if (definition.Color == TColor::clBtnFace)
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.setFont(FormFont(definition.Font, Scale()));
}

TForm::~TForm() = default;

TButton& TForm::AddButton(const TButtonDefinition& definition) {
  auto* widget = new QPushButton(
      QString::fromUtf8(definition.Caption.data(), qsizetype(definition.Caption.size())),
      native_->window.get());  // owned by its parent window
  widget->setGeometry(Scaled(definition.Left, Scale()), Scaled(definition.Top, Scale()),
                      Scaled(definition.Width, Scale()), Scaled(definition.Height, Scale()));
  widget->setFocusPolicy(Qt::StrongFocus);
  // Enter presses the focused button, as Space does and as on Windows; outside a dialog Qt's
  // buttons take only Space.
  widget->setAutoDefault(true);
  auto button =
      std::make_unique<QtButton>(*widget, std::string(definition.Name), definition.TabOrder);
  // Sorting the vector moves only the pointers, so this reference, which the click handler
  // captures, stays valid.
  QtButton& added = *button;
  // OnClick is read at each click, so a handler assigned after AddButton returns, as LoadButtons
  // does, still runs.
  QObject::connect(widget, &QPushButton::clicked, [&added] {
    RunGuarded([&added] {
      if (added.OnClick) added.OnClick(&added);
    });
  });

  auto& buttons = native_->buttons;
  buttons.push_back(std::move(button));
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const auto& a, const auto& b) { return a->TabOrder() < b->TabOrder(); });
  // Chains each neighbouring pair anew, since a button added late may belong in the middle.
  for (std::size_t i = 1; i < buttons.size(); ++i)
    QWidget::setTabOrder(buttons[i - 1]->native().widget, buttons[i]->native().widget);
  return added;
}

std::string TForm::Caption() const { return native_->window->windowTitle().toStdString(); }
int TForm::ClientWidth() const { return native_->window->width(); }
int TForm::ClientHeight() const { return native_->window->height(); }
double TForm::Scale() const { return native_->scale; }

std::vector<TButton*> TForm::TabOrderList() const {
  // Read back from the window's real focus chain, not from what was asked for.
  std::vector<TButton*> order;
  const QWidget* window = native_->window.get();
  // The focus chain is a ring: the walk ends on coming back to the window.
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
    for (const auto& button : native_->buttons)
      if (button->native().widget == w) order.push_back(button.get());
  return order;
}

void TForm::Show() { native_->window->show(); }
void TForm::Close() { native_->window->close(); }
bool TForm::Visible() const { return native_->window->isVisible(); }

}  // namespace combobench::ui
