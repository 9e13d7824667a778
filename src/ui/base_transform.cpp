// SPDX-License-Identifier: GPL-3.0-or-later
// Transforming the figure or its selection, and spacing its points evenly.
#include <QToolButton>

#include "base_form.h"
#include "editing/transform.h"
#include "transform_form.h"

namespace laserpic::ui {

void TBaseForm::connectTransform() {
  connect(SpeedButtonTransform, &QToolButton::clicked, this, [this] { SpeedButtonTransformClick(); });
  connect(SpeedButtonEvenLength, &QToolButton::clicked, this, [this] { SpeedButtonEvenLengthClick(); });
}

// The drawing area shows the result while the values change; the figure as
// it was comes back before anything is applied, so cancelling leaves it and
// the undo copy untouched.
void TBaseForm::SpeedButtonTransformClick() {
  if (!mTransformForm) {
    mTransformForm = new TTransformForm(this);
    connect(mTransformForm, &TTransformForm::resultChanged, this, [this] {
      if (!mTransformForm->isVisible()) return;
      mModel.PicX = mTransformForm->result().x;
      mModel.PicY = mTransformForm->result().y;
      FullReturn(1);
    });
  }
  const model::PointArray x = mModel.PicX, y = mModel.PicY;
  mTransformForm->setFigure(x, y, editing::transformedPoints(mModel));
  mModel.PicX = mTransformForm->result().x;
  mModel.PicY = mTransformForm->result().y;
  FullReturn(1);
  const bool accepted = mTransformForm->exec() == QDialog::Accepted;
  mModel.PicX = x;
  mModel.PicY = y;
  if (accepted)
    replaceFigure(mTransformForm->result().x, mTransformForm->result().y);
  else
    FullReturn(1);
}

void TBaseForm::SpeedButtonEvenLengthClick() {
  const editing::RespaceResult even = editing::respaceEvenly(mModel.PicX, mModel.PicY);
  replaceFigure(even.x, even.y);
}

}  // namespace laserpic::ui
