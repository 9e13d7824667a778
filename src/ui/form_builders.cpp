// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_builders.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "glyphs.h"

namespace laserpic::ui {
namespace {

// The classic dialog face, or the nearest installed one: Arial-like faces
// keep the captions inside the places the layouts give them, where the wider
// default faces of Linux desktops overlap their neighbours. Looked up once,
// since matching a face that is not installed costs time at every use.
const QString& classicFamily() {
  static const QString family = [] {
    // The installed families as they are; asking for each name in turn would
    // run the font matcher's alias rules every time.
    const QStringList installed = QFontDatabase::families();
    for (const char* candidate :
         {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans"}) {
      if (installed.contains(QLatin1String(candidate), Qt::CaseInsensitive))
        return QString::fromLatin1(candidate);
    }
    return QStringLiteral("MS Sans Serif");
  }();
  return family;
}

}  // namespace

QFont classicFont(int pixelSize, bool bold) {
  QFont font(classicFamily());
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QLabel* makeLabel(QWidget* parent, const QString& name, int left, int top, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  l->move(left, top);
  // Not sized here: Qt sizes a child that nobody resized to its caption when
  // it is first shown, so a label of a hidden panel or window costs nothing
  // at start.
  return l;
}

QToolButton* makeToolButton(QWidget* parent, const QString& name, int left, int top, const QString& hint,
                            bool toggle, int width) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setGeometry(left, top, width, 22);
  b->setAutoRaise(true);
  b->setCheckable(toggle);
  b->setCursor(Qt::PointingHandCursor);
  b->setToolTip(hint);
  b->setFocusPolicy(Qt::NoFocus);
  const QIcon icon = glyph(name);
  if (!icon.isNull()) {
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
  }
  return b;
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QRect& place, const QString& caption,
                        bool checked) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  c->setGeometry(place);
  c->setChecked(checked);
  return c;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QRect& place, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(place);
  b->setAutoDefault(false);
  return b;
}

}  // namespace laserpic::ui
