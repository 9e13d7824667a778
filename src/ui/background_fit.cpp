// SPDX-License-Identifier: GPL-3.0-or-later
#include "background_fit.h"

namespace laserpic::ui {

Fitter& fitter() {
  static Fitter current = [](const shapes::Drawing& drawing, shapes::Placement placement) {
    return shapes::fitDrawing(drawing, placement);
  };
  return current;
}

shapes::FitResult fitOffThread(const shapes::Drawing& drawing, shapes::Placement placement) {
  const Fitter fit = fitter();
  return offThread([&] { return fit(drawing, placement); });
}

}  // namespace laserpic::ui
