// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures shared by the tracer's tests, its benchmark and the README's
// screenshot.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace laserpic::shapestest {

// A bold logo, black on white: a ring around a five-pointed star. Tracing
// it gives three outlines: the ring's two and the star.
inline QImage logoPicture(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 100.0, side / 100.0);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  QPainterPath ring;
  ring.addEllipse(QPointF(50, 50), 46, 46);
  ring.addEllipse(QPointF(50, 50), 37, 37);
  p.drawPath(ring);
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + M_PI * i / 5;
    const double r = i % 2 == 0 ? 31 : 12.5;
    star << QPointF(50 + r * std::cos(a), 52 + r * std::sin(a));
  }
  p.drawPolygon(star);
  return image;
}

}  // namespace laserpic::shapestest
