// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio_group_box.h"

#include <QButtonGroup>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace laserpic::ui {
namespace {

constexpr int kItemHeight = 14;
constexpr int kCaptionLeft = 6;
constexpr int kCaptionPadding = 2;

}  // namespace

RadioGroupBox::RadioGroupBox(QWidget* parent, const char* name, QRect place, const QString& caption,
                             const QStringList& items, int columns)
    : QGroupBox(caption, parent), mItems(new QButtonGroup(this)) {
  setObjectName(QString::fromLatin1(name));
  setGeometry(place);
  // Items share the room inside the frame below the caption, column by
  // column, each centred in its row.
  const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  const int top = captionHeight();
  const int columnWidth = (place.width() - 8) / columns;
  const int rowHeight = std::max(kItemHeight, (place.height() - 1 - top) / rows);
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], this);
    item->setObjectName(QString::fromLatin1(name) + QString::number(i));
    item->setGeometry(6 + (i / rows) * columnWidth,
                      top + (i % rows) * rowHeight + (rowHeight - kItemHeight) / 2, columnWidth, kItemHeight);
    mItems->addButton(item, i);
  }
}

int RadioGroupBox::ItemIndex() const { return mItems->checkedId(); }

void RadioGroupBox::setItemIndex(int index) {
  if (QAbstractButton* item = mItems->button(index)) {
    item->setChecked(true);
  } else if (QAbstractButton* current = mItems->checkedButton()) {
    mItems->setExclusive(false);
    current->setChecked(false);
    mItems->setExclusive(true);
  }
}

int RadioGroupBox::captionHeight() const { return fontMetrics().height(); }

void RadioGroupBox::paintEvent(QPaintEvent*) {
  // Drawn here because the style sets its frame a whole caption line below
  // the top, which leaves nothing of a group this low but its bottom edge.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(palette().color(QPalette::Window).darker(140));
  painter.setBrush(Qt::NoBrush);
  const QRectF frame = QRectF(rect()).adjusted(0.5, captionHeight() / 2 + 0.5, -0.5, -0.5);
  painter.drawRoundedRect(frame, 2, 2);

  // The caption interrupts the frame's top line.
  const QRect caption(kCaptionLeft, 0, fontMetrics().horizontalAdvance(title()) + 2 * kCaptionPadding,
                      captionHeight());
  painter.fillRect(caption, palette().window());
  style()->drawItemText(&painter, caption, Qt::AlignCenter, palette(), isEnabled(), title(),
                        QPalette::WindowText);
}

}  // namespace laserpic::ui
