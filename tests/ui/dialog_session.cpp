// SPDX-License-Identifier: GPL-3.0-or-later
// A short run that opens the program's file dialogs and cancels them, for the
// test that no run leaves settings behind. With --without-setup it skips the
// application set-up, to show what the dialogs would keep on their own.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstring>

#include "ui/app_setup.h"
#include "ui/user_prompts.h"

namespace {

// Cancels the dialog that is about to run its own event loop.
void cancelNextDialog() {
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc < 2 || std::strcmp(argv[1], "--without-setup") != 0) laserpic::ui::setUpApplication();
  const QString folder = QString::fromLocal8Bit(qgetenv("HOME"));
  cancelNextDialog();
  laserpic::ui::prompts().openFileName(nullptr, QStringLiteral("Открыть"), folder, QStringLiteral("*.fgr"));
  cancelNextDialog();
  laserpic::ui::prompts().saveFileName(nullptr, QStringLiteral("Сохранить как"),
                                       folder + QStringLiteral("/Pic001"), QStringLiteral("*.fgr"),
                                       QStringLiteral("fgr"));
  return 0;
}
