// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace laserpic::model {

// The reason Qt gives for a failed file operation (QFileDevice::errorString),
// in Russian. Qt's texts are those of the C library or its own, in English
// unless a translation happens to exist; the user reads only Russian. A text
// not known here gives a general reason rather than an English one.
QString fileErrorInRussian(const QString& qtReason);

// True when the reason says that the disk has no room left.
bool isDiskFull(const QString& qtReason);

}  // namespace laserpic::model
