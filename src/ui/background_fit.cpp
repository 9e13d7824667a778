// SPDX-License-Identifier: GPL-3.0-or-later
#include "background_fit.h"

namespace laserpic::ui {

shapes::Fitter& fitter() {
  // The default fitter; since fitter() hands out this static by reference, a test that assigns
  // through it changes the fitter for every later call.
  static shapes::Fitter current = [](const shapes::Drawing& drawing, shapes::Placement placement) {
    return shapes::fitDrawing(drawing, placement);
  };
  return current;
}

shapes::FitResult fitOffThread(const shapes::Drawing& drawing, shapes::Placement placement) {
  // Copied here, so the worker thread uses this copy even if the shared fitter is replaced
  // meanwhile.
  const shapes::Fitter fit = fitter();
  return offThread([&] { return fit(drawing, placement); });
}

}  // namespace laserpic::ui
