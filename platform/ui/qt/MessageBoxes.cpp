#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace combobench::ui {
namespace {

QString Title() { return QCoreApplication::applicationName(); }

}  // namespace

std::string ApplicationTitle() { return Title().toStdString(); }

void ShowMessageBox(const std::string& text, int x, int y) {
  QMessageBox box(QMessageBox::NoIcon, Title(), QString::fromStdString(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  // Shown first so that it has its final size, then placed: a parentless dialog would otherwise
  // centre itself on whatever window is active.
  box.show();
  if (x == -1 && y == -1) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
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
