// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "app/quit_after_show.h"
#include "model/figure_model.h"
#include "ui/app_setup.h"
#include "ui/base_form.h"
#include "ui/program_windows.h"
#include "ui/recovery.h"

namespace {

// Answered before any window system is needed, so that they work anywhere.
bool answeredAlone(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("laserpic %s\n", LASERPIC_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Использование: laserpic [КАРТИНКА]\n"
          "Открывает редактор; КАРТИНКА (.fgr, .ild или .svg) открывается сразу, как командой "
          "\"Открыть\".\n");
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (answeredAlone(argc, argv)) return 0;
  QApplication app(argc, argv);
  using namespace laserpic;
  ui::setUpApplication();

  model::FigureModel figure;
  ui::ProgramWindows windows(figure);
  ui::keepWorkOnEndingSignals(figure);
  app::QuitAfterFirstPaint::installIfAsked(windows.BaseForm);
  windows.BaseForm.show();
  // A picture named on the command line (a file manager's "Open with")
  // opens once the window is up, so that any message shows over it. The
  // work an ending signal kept is offered first; taken, it is the picture
  // to go on with.
  const QStringList args = QCoreApplication::arguments().mid(1);
  QTimer::singleShot(0, &windows.BaseForm, [&windows, args] {
    if (!windows.BaseForm.OfferRecovery() && !args.isEmpty()) windows.BaseForm.OpenAtStart(args.first());
  });
  return QApplication::exec();
}
