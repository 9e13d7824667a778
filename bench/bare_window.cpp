// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up benchmark: the least a Qt Widgets program
// does to put a window on screen, a label and a button, in a window of the
// editor's size (the window's own pixels are a fair part of any start).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "app/quit_after_show.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Label"), &window));
  layout->addWidget(new QPushButton(QStringLiteral("Button"), &window));
  window.resize(814, 554);
  laserpic::app::QuitAfterFirstPaint::installIfAsked(window);
  window.show();
  return QApplication::exec();
}
