// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

namespace laserpic::ui {

// The small picture of a tool button, looked up by the button's name.
// An unknown name gives an empty icon.
QIcon glyph(const QString& controlName);

// The names of all button pictures.
QStringList glyphNames();

// The program's window icon.
QIcon programIcon();

// The picture in the About window, at its own size.
QImage aboutPicture();

// The frame picture of the window style's group boxes, taken from the style
// when the program was built; null if that Qt had none.
QImage groupFramePicture();

}  // namespace laserpic::ui
