// SPDX-License-Identifier: GPL-3.0-or-later
// SVG import runs inside the editor: any bytes give a drawing or an error,
// without hanging or crashing.
#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>

#include "shapes/fitter.h"
#include "shapes/svg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Qt's SVG renderer needs a GUI application; no display is used.
  static int argc = 3;
  static char name[] = "fuzz_svg", platform[] = "-platform", offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  using namespace laserpic::shapes;
  const svg::DrawingResult r =
      svg::readDrawing(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!r.ok) {
    if (r.error.isEmpty()) std::abort();
    return 0;
  }
  fitDrawing(r.drawing, Placement::Fit);
  return 0;
}
