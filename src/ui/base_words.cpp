// SPDX-License-Identifier: GPL-3.0-or-later
// Figures from text and from the background picture.
#include <QMouseEvent>
#include <QToolButton>

#include <utility>

#include "background_fit.h"
#include "base_form.h"
#include "decoder/decoder_raster.h"
#include "shapes/combine.h"
#include "shapes/fitter.h"
#include "surfaces.h"
#include "text_form.h"
#include "transfer_input_block.h"
#include "user_prompts.h"

namespace laserpic::ui {
namespace {

const QString kTraceTitle = QStringLiteral("Обвести фон");

// Remembers whether Shift was held when the mouse let go of a button: the
// click that follows then adds. A shortcut clicks with no mouse, and whatever
// keys it took are no part of that.
class ShiftClickWatcher final : public QObject {
 public:
  explicit ShiftClickWatcher(QObject* button) : QObject(button) { button->installEventFilter(this); }
  bool takeShift() { return std::exchange(mShift, false); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease)
      mShift = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    return false;
  }

 private:
  bool mShift = false;
};

}  // namespace

void TBaseForm::connectWords() {
  connect(SpeedButtonText, &QToolButton::clicked, this, [this] { SpeedButtonTextClick(); });
  // Shift+click adds the trace to the figure instead of replacing it.
  auto* shift = new ShiftClickWatcher(SpeedButtonTrace);
  connect(SpeedButtonTrace, &QToolButton::clicked, this, [this, shift] { SpeedButtonTraceClick(shift->takeShift()); });
}

void TBaseForm::replaceFigure(const model::PointArray& x, const model::PointArray& y) {
  ToUndo();
  mModel.PicX = x;
  mModel.PicY = y;
  FullReturn(1);
}

void TBaseForm::SpeedButtonTextClick() {
  // Made at first use: its font list costs start-up time that most runs
  // never need.
  if (!mTextForm) mTextForm = new TTextForm(this);
  mTextForm->setFigureToAddTo(mModel.PicX, mModel.PicY);
  if (mTextForm->exec() != QDialog::Accepted || !mTextForm->figure().ok) return;
  replaceFigure(mTextForm->figure().fit.x, mTextForm->figure().fit.y);
}

// The trace lands where the picture is shown: its pixels go onto the
// picture's bounds, and the drawing area shows field unit x at pixel 2x.
void TBaseForm::SpeedButtonTraceClick(bool add) {
  if (!mPictureLoaded) {
    prompts().message(
        this, PromptIcon::Warning, kTraceTitle,
        QStringLiteral("Нет картинки-подложки: сначала вставьте картинку, которую нужно обвести"));
    return;
  }
  const QImage& picture = ImageDraw->picture();
  const shapes::TraceResult traced =
      whileWaiting([&] { return decoder::traceDrawing(picture, shapes::pictureTraceOptions()); });
  if (!traced.ok) {
    ShowError(traced.error);
    return;
  }
  const QRect shown = ImageDraw->geometry().translated(-PaintBoxDraw->pos());
  const QRectF field(shown.x() / 2.0, shown.y() / 2.0, shown.width() / 2.0, shown.height() / 2.0);
  const shapes::Drawing placed =
      shapes::mapDrawing(traced.drawing, QRectF(QPointF(0, 0), picture.size()), field);
  const shapes::FitResult fit = whileWaiting([&] {
    return add ? shapes::addToFigure(mModel.PicX, mModel.PicY, placed, fitOffThread)
               : fitOffThread(placed, shapes::Placement::Keep);
  });
  if (!fit.ok) {
    ShowError(fit.error);
    return;
  }
  replaceFigure(fit.x, fit.y);
  if (!fit.warning.isEmpty()) prompts().message(this, PromptIcon::Warning, kTraceTitle, fit.warning);
}

}  // namespace laserpic::ui
