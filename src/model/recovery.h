// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "model/figure_model.h"

namespace laserpic::model {

// Where the editor keeps a figure it could not ask about: an unsaved figure
// when a signal ends the program. $XDG_STATE_HOME/laserpic, by default
// ~/.local/state/laserpic. Nothing else is kept between runs.
QString recoveryFolder();

// Writes the figure as a picture file into a new file of the recovery
// folder, which is made when missing. The file's path, or an empty text
// with *reason set (in Russian).
QString writeRecoveryFile(FigureModel& m, QString* reason);

struct RecoveryFile {
  QString path;
  QDateTime written;
};
// The latest recovery file, if there is any.
std::optional<RecoveryFile> latestRecoveryFile();

}  // namespace laserpic::model
