// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as main.cpp makes it, run until a signal ends it, for the tests
// of what an ending signal keeps. The first argument says what it does:
//   saved    saves the figure it starts with into the file named next;
//   unsaved  changes the figure (point i at i, 255 - i) and saves nothing;
//   upload   the same, then sends it from the upload window through Com2.
// It writes "ready" on standard output once the figure is so, just before
// an upload starts.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/picture_file.h"
#include "ui/app_setup.h"
#include "ui/program_windows.h"
#include "ui/recovery.h"

int main(int argc, char* argv[]) {
  using namespace laserpic;
  QApplication app(argc, argv);
  ui::setUpApplication();
  model::FigureModel figure;
  ui::ProgramWindows windows(figure);
  ui::keepWorkOnEndingSignals(figure);
  windows.BaseForm.show();
  const bool changes = argc > 1 && std::strcmp(argv[1], "saved") != 0;
  const bool uploads = argc > 1 && std::strcmp(argv[1], "upload") == 0;
  QTimer::singleShot(0, &windows.BaseForm, [&] {
    if (!changes && argc > 2) {
      if (!model::savePictureFile(figure, QString::fromLocal8Bit(argv[2])).ok()) std::exit(3);
      model::rememberFigureAsSaved(figure);
    }
    if (changes) {
      windows.BaseForm.ToUndo();
      for (int i = 0; i < model::kPointCount; ++i) {
        figure.PicX[i] = static_cast<std::uint8_t>(i);
        figure.PicY[i] = static_cast<std::uint8_t>(255 - i);
      }
    }
    std::puts("ready");
    std::fflush(stdout);
    if (uploads) {
      ui::TTxComForm& form = windows.TxComForm();
      form.show();
      form.FormActivate();
      form.SpeedButtonBegTxClick();
    }
  });
  return QApplication::exec();
}
