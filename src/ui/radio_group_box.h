// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace laserpic::ui {

// A captioned group of radio buttons that reports the chosen one's position
// as ItemIndex (-1 when none is chosen). Both device windows choose their port with one. Its
// caption sits on the frame line, so even a group only 28 pixels high keeps
// its items inside the frame.
class RadioGroupBox : public QGroupBox {
 public:
  RadioGroupBox(QWidget* parent, const char* name, QRect place, const QString& caption,
                const QStringList& items, int columns);

  int ItemIndex() const;
  void setItemIndex(int index);
  // The items, for callers that follow the choice.
  QButtonGroup* items() const { return mItems; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int captionHeight() const;

  QButtonGroup* mItems;
};

}  // namespace laserpic::ui
