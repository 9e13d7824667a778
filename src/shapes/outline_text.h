// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text in an installed outline font, laid out in this process with Qt's font
// engine. Only programs that have Qt's GUI library link this: the editor,
// which installs it as its outline layout, and the decoder helper, which
// lays text out for laserpic-cli.
#include <QString>

#include "shapes/text.h"

namespace laserpic::shapes {

// The layout setOutlineTextLayout takes; needs a QGuiApplication. Missing
// letters are left out and named, not borrowed from other fonts.
TextDrawing layOutOutlineText(const QString& text, const QString& family);

// Installs layOutOutlineText as the process's outline layout.
void useOutlineFontsInProcess();

}  // namespace laserpic::shapes
