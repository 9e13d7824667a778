// SPDX-License-Identifier: GPL-3.0-or-later
#include "surfaces.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "scene_render.h"

namespace laserpic::ui {

// The surface is borrowed, not owned: every repaint reads it, so it has to outlive the box. Mouse
// tracking makes mouseMoved fire with no button held, not only while dragging.
PaintBox::PaintBox(const SceneSurface* surface, QWidget* parent) : QWidget(parent), mSurface(surface) {
  setMouseTracking(true);
}

void PaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Only the exposed rectangle is passed on, so a partial update repaints just the frame strips
  // and drawn pixels inside it.
  paintSurface(painter, *mSurface, event->rect());
}

// Side buttons end here; toPoint rounds the fractional position to the nearest pixel of the box.
void PaintBox::mousePressEvent(QMouseEvent* event) {
  if (!isEditingButton(event->button())) return;
  const QPoint p = event->position().toPoint();
  emit mousePressed(event->button(), p.x(), p.y());
}

// No button is checked, so moves are reported with any button or none held.
void PaintBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  emit mouseMoved(p.x(), p.y());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
  if (!isEditingButton(event->button())) return;
  const QPoint p = event->position().toPoint();
  emit mouseReleased(event->button(), p.x(), p.y());
}

// A right or middle double click only repeats the press; a left one first emits doubleClicked.
void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!isEditingButton(event->button())) return;
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) emit doubleClicked();
  emit mousePressed(event->button(), p.x(), p.y());
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

// Dropping the pending path keeps a later picture() call from replacing this image with the file.
void PictureBox::setPicture(const QImage& image) {
  mPendingSource.clear();
  mPicture = image;
  update();
}

// Only records the path; decoding waits for picture(), at the latest on the next paint.
void PictureBox::setPictureSource(const QString& path) {
  mPicture = QImage();
  mPendingSource = path;
  update();
}

// Const, but fills the mutable cache: the first call decodes the file and forgets the path. A file
// that fails to load leaves a null image and is not tried again.
const QImage& PictureBox::picture() const {
  if (!mPendingSource.isEmpty()) {
    mPicture = QImage(mPendingSource);
    mPendingSource.clear();
  }
  return mPicture;
}

// A null picture paints nothing. Otherwise it is stretched to the whole widget with no regard to
// aspect ratio.
void PictureBox::paintEvent(QPaintEvent*) {
  const QImage& shown = picture();
  if (shown.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), shown);
}

ShapeBox::ShapeBox(QWidget* parent) : QWidget(parent) {}

void ShapeBox::setFillColor(const QColor& color) {
  mFill = color;
  update();
}

// White over the whole rectangle, then the fill inset by one pixel on each side, leaves the
// one-pixel white outline.
void ShapeBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), mFill);
}

}  // namespace laserpic::ui
