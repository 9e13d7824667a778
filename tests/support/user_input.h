// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a user does that QTest has no single call for: a click on a slider's
// arrow, and an answer to the modal window a click opens.
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace laserpic::fakes {

// One click on a slider's arrow (QStyle::SC_ScrollBarSubLine or AddLine),
// with the mouse, as the user makes it.
inline void clickArrow(QScrollBar* s, QStyle::SubControl arrow) {
  QStyleOptionSlider o;
  o.initFrom(s);
  o.orientation = s->orientation();
  o.minimum = s->minimum();
  o.maximum = s->maximum();
  o.sliderPosition = o.sliderValue = s->value();
  o.singleStep = s->singleStep();
  o.pageStep = s->pageStep();
  o.subControls = QStyle::SC_All;
  QTest::mouseClick(s, Qt::LeftButton, {}, s->style()->subControlRect(QStyle::CC_ScrollBar, &o, arrow, s).center());
}

// Runs `act` on the modal window that `open` opens, once it is up; tells
// whether one opened.
inline bool whenModal(const std::function<void(QWidget*)>& act, const std::function<void()>& open) {
  bool opened = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      opened = true;
      act(w);
    }
  });
  open();
  QApplication::processEvents();
  return opened;
}

}  // namespace laserpic::fakes
