#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace combobench::ui {
namespace {

QString Title() { return QCoreApplication::applicationName(); }

// Centres the whole window, frame included: move() places a window's frame.
void CentreOnScreen(QWidget& box) {
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  QRect frame = box.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  box.move(frame.topLeft());
}

}  // namespace

std::string ApplicationTitle() { return Title().toStdString(); }

void ShowMessageBox(const std::string& text, int x, int y) {
  QMessageBox box(QMessageBox::NoIcon, Title(), QString::fromStdString(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  // Shown first so that it has its final size, then placed: a parentless dialog would otherwise
  // centre itself on whatever window is active.
  box.show();
  // What the settling timer below reads while the box runs: declared before it, so they outlive it.
  QSize placed;
  int ticks = 0;
  QTimer settle;
  if (x == -1 && y == -1) {
    CentreOnScreen(box);
    // The window manager adds its frame a moment after the window appears, and only then is the
    // whole size known: centre again each time the frame's size changes while it settles. A
    // move by the user keeps the size, so it is never undone.
    placed = box.frameGeometry().size();
    QObject::connect(&settle, &QTimer::timeout, [&] {
      if (box.frameGeometry().size() != placed) {
        CentreOnScreen(box);
        placed = box.frameGeometry().size();
      }
      if (++ticks == 50) settle.stop();
    });
    settle.start(10);
  } else {
    box.move(x, y);
  }
  box.exec();
}

void ShowErrorBox(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Title(), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace combobench::ui
