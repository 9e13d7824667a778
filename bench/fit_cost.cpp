// SPDX-License-Identifier: GPL-3.0-or-later
// Fits each SVG file named on the command line once, read in-process, and
// prints one line per file: its name, the walk's size and the warning or
// error. bench/fit_cost.sh runs it under callgrind, counting the
// instructions spent inside fitDrawing only, to weigh the fixed cost of a
// fit against a start of laserpic-cli.
//   fit_cost FILE.svg...
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include "shapes/fitter.h"
#include "shapes/svg.h"

using namespace laserpic;

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // the SVG renderer needs one
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    QFile f(QString::fromLocal8Bit(argv[i]));
    const shapes::svg::DrawingResult read =
        f.open(QIODevice::ReadOnly) ? shapes::svg::readDrawing(f.readAll()) : shapes::svg::DrawingResult{};
    if (!read.ok) {
      std::fprintf(stderr, "fit_cost: %s: unreadable\n", argv[i]);
      ++failed;
      continue;
    }
    shapes::FitOptions unbounded;
    unbounded.timeLimitMs = 0;  // the count must not depend on a busy machine
    const shapes::FitResult r = shapes::fitDrawing(read.drawing, shapes::Placement::Fit, unbounded);
    std::printf("%s walk %zu warning \"%s\" error \"%s\"\n", argv[i], r.walk.size(),
                r.warning.toStdString().c_str(), r.error.toStdString().c_str());
  }
  return failed ? 1 : 0;
}
