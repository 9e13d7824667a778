// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QActionGroup;
class QMenu;
class QToolButton;

namespace laserpic::ui {

class RadioGroupBox;

// The port choice of a device window: the window's group with "Com1" and
// "Com2", and the third choice "Другой порт", a drop-down button listing
// the serial ports the system reports. Picking a port there clears the
// group; picking Com1 or Com2 clears the other port.
class PortChoice final : public QObject {
 public:
  // The button goes to `place` in the group's window; a narrow one shows
  // only its arrow, a wide one its caption too.
  PortChoice(RadioGroupBox* group, QRect place);

  // Lists the ports anew (each time the window opens). The chosen port stays
  // chosen; if it has gone, the choice says so and opening it will fail.
  void refresh();
  // The device the next operation opens.
  QString systemName() const;

 private:
  void chooseOther(const QString& systemName, const QString& label);
  void chooseGroup();
  void showState();

  RadioGroupBox* mGroup;
  QToolButton* mButton;
  QMenu* mMenu;
  QActionGroup* mEntries;
  bool mOtherChosen = false;
  QString mChosenName;
  QString mChosenLabel;
  bool mChosenListed = false;
  bool mAnyListed = false;
};

}  // namespace laserpic::ui
