// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/figure_model.h"

namespace laserpic::model {

// People count Y upward, 0 at the bottom of the field, as the editor's
// readout shows it; the field and the files count it downward. Every Y that
// a person reads or types goes through here, in either direction (the rule
// is its own inverse), so the readout, the windows and the command line
// agree. A shift in Y turns its sign.
constexpr double kFieldEdge = kPointCount - 1;

constexpr double flipY(double y) { return kFieldEdge - y; }
constexpr int flipY(int y) { return kPointCount - 1 - y; }

}  // namespace laserpic::model
