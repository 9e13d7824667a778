// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_choice.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QMenu>
#include <QToolButton>

#include "link/port_list.h"
#include "link/serial_port.h"
#include "radio_group_box.h"

namespace laserpic::ui {
namespace {

// Both the button's caption and the start of every tooltip.
const QString kOtherPort = QStringLiteral("Другой порт");
// Below this the button has room for its arrow only.
constexpr int kCaptionWidth = 60;

}  // namespace

PortChoice::PortChoice(RadioGroupBox* group, QRect place)
    : QObject(group), mGroup(group), mButton(new QToolButton(group->parentWidget())) {
  mButton->setObjectName(QStringLiteral("SpeedButtonOtherPort"));
  mButton->setGeometry(place);
  mButton->setCheckable(true);
  mButton->setPopupMode(QToolButton::InstantPopup);
  mButton->setCursor(Qt::PointingHandCursor);
  mButton->setFocusPolicy(Qt::NoFocus);
  // A 97-pixel place, as in the program window, shows the caption; a place narrower than 60 pixels
  // shows only a down arrow.
  if (place.width() >= kCaptionWidth) {
    mButton->setText(kOtherPort);
    mButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  } else {
    mButton->setArrowType(Qt::DownArrow);
    // The arrow is the whole face; a second one from the menu would crowd it.
    mButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
  }

  mMenu = new QMenu(mButton);
  mMenu->setObjectName(QStringLiteral("MenuOtherPort"));
  mButton->setMenu(mMenu);
  mEntries = new QActionGroup(mMenu);
  // ExclusiveOptional lets chooseGroup uncheck the chosen entry, so no menu entry stays checked
  // while Com1 or Com2 is chosen.
  mEntries->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  connect(mEntries, &QActionGroup::triggered, this,
          [this](QAction* entry) { chooseOther(entry->data().toString(), entry->text()); });
  // Only the button that becomes checked calls chooseGroup; the unchecking of the previous button
  // is ignored. setItemIndex(-1) in chooseOther checks no button, so it does not loop back here.
  connect(mGroup->items(), &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) chooseGroup();
  });
  // Listing waits for the system; the window lists when it first opens.
  showState();
}

void PortChoice::refresh() {
  const QList<link::PortEntry> ports = link::listPorts();
  // clear removes the old entries, and those owned by the menu are deleted, which also takes them
  // out of mEntries; the group then holds only this listing.
  mMenu->clear();
  mAnyListed = !ports.isEmpty();
  mChosenListed = false;
  for (const link::PortEntry& port : ports) {
    QAction* entry = mMenu->addAction(port.label());
    entry->setData(port.systemName);
    entry->setCheckable(true);
    mEntries->addAction(entry);
    // The earlier choice is found again by system name. If it is missing, mChosenListed stays
    // false: systemName still returns it and the tooltip marks it as not found.
    if (mOtherChosen && port.systemName == mChosenName) {
      entry->setChecked(true);
      mChosenListed = true;
      mChosenLabel = port.label();
    }
  }
  showState();
}

QString PortChoice::systemName() const {
  // The group's index, 0 or 1, is mapped through portSystemName; after chooseOther that index is
  // -1 and is not consulted.
  return mOtherChosen ? mChosenName : link::portSystemName(mGroup->ItemIndex());
}

void PortChoice::chooseOther(const QString& systemName, const QString& label) {
  mOtherChosen = true;
  mChosenName = systemName;
  mChosenLabel = label;
  // The entry came from the current menu, so it is listed.
  mChosenListed = true;
  mGroup->setItemIndex(-1);
  showState();
}

void PortChoice::chooseGroup() {
  mOtherChosen = false;
  if (QAction* entry = mEntries->checkedAction()) entry->setChecked(false);
  showState();
}

void PortChoice::showState() {
  mButton->setChecked(mOtherChosen);
  // With no ports listed the button is disabled, yet an other port chosen earlier stays chosen and
  // the button stays checked.
  mButton->setEnabled(mAnyListed);
  QString hint = kOtherPort;
  if (!mAnyListed)
    hint += QStringLiteral(": система не нашла ни одного последовательного порта");
  else if (!mOtherChosen)
    hint += QStringLiteral(": выберите порт из списка");
  // For example, a chosen port that a later listing did not find gets a second tooltip line with
  // its label and the "not found" note.
  if (mOtherChosen)
    hint += QStringLiteral("\nВыбран: ") + mChosenLabel +
            (mChosenListed ? QString() : QStringLiteral(" (сейчас не найден)"));
  mButton->setToolTip(hint);
}

}  // namespace laserpic::ui
