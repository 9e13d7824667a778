// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/figure_model.h"

namespace laserpic::ui {

// Makes SIGTERM, SIGHUP, SIGINT and SIGQUIT end the editor through its
// event loop: any serial port it holds is freed, and a figure with unsaved
// changes is written to a recovery file (model::recoveryFolder), which one
// Russian line on standard error names; the next start offers it
// (TBaseForm::OfferRecovery). Every other signal that would end the editor
// frees the port first. Called once, at start.
void keepWorkOnEndingSignals(model::FigureModel& figure);

}  // namespace laserpic::ui
