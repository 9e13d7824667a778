// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QRect;
class QToolButton;
class QWidget;

namespace laserpic::ui {

// The classic dialog font at a pixel height.
QFont classicFont(int pixelSize, bool bold = false);

// A label at a fixed place, sized to its caption once shown.
QLabel* makeLabel(QWidget* parent, const QString& name, int left, int top, const QString& caption);

// A flat 22-pixel-high tool button with a hand cursor, its hint as tooltip
// and its glyph (if one is drawn for its name); a toggle stays down.
QToolButton* makeToolButton(QWidget* parent, const QString& name, int left, int top, const QString& hint,
                            bool toggle = false, int width = 23);

// A check box at a fixed place.
QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QRect& place, const QString& caption,
                        bool checked);

// A push button at a fixed place that Enter does not press unless it has the
// focus: the dialogs have no default button.
QPushButton* makeButton(QWidget* parent, const QString& name, const QRect& place, const QString& caption);

}  // namespace laserpic::ui
