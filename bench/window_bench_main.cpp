// SPDX-License-Identifier: GPL-3.0-or-later
// The main of benchmarks that open the editor's windows: offscreen unless
// QT_QPA_PLATFORM names a platform, with the application set up as the
// editor sets it up.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/app_setup.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  laserpic::ui::setUpApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
