// SPDX-License-Identifier: GPL-3.0-or-later
// The view "Луч": the figure as the device lights it, beside the editor.
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

#include "base_form.h"
#include "beam_view.h"

namespace laserpic::ui {

void TBaseForm::connectBeam() {
  connect(SpeedButtonBeam, &QToolButton::clicked, this, [this] { SpeedButtonBeamClick(); });
}

void TBaseForm::SpeedButtonBeamClick() {
  if (!mBeamView) {
    mBeamView = new TBeamView(mModel, this);
    // Beside the editor where the screen has room, else over its right side.
    const QRect editor = frameGeometry();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    QPoint at(editor.right() + 8, editor.top());
    if (room.isValid() && at.x() + mBeamView->width() > room.right())
      at.setX(std::max(room.left(), room.right() - mBeamView->width()));
    mBeamView->move(at);
  }
  mBeamView->show();
  mBeamView->raise();
  mBeamView->activateWindow();
}

void TBaseForm::showFigureInBeam() {
  if (mBeamView && mBeamView->isVisible()) mBeamView->followFigure();
}

}  // namespace laserpic::ui
