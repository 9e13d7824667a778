// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Drawings, and a distance, shared by the fitter's tests and its benchmarks.
#include <QLineF>
#include <QPointF>

#include <algorithm>
#include <cmath>

#include "shapes/drawing.h"

namespace laserpic::shapestest {

// Distance from p to the segment a-b.
inline double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
  const QPointF ab = b - a;
  const double len2 = QPointF::dotProduct(ab, ab);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return QLineF(p, a + ab * t).length();
}

inline shapes::Stroke polygon(std::initializer_list<QPointF> points, bool closed = true) {
  return {std::vector<QPointF>(points), closed};
}

inline shapes::Stroke circle(QPointF centre, double radius, int points) {
  shapes::Stroke s;
  s.closed = true;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * M_PI * i / points;
    s.points.push_back(centre + QPointF(radius * std::cos(a), radius * std::sin(a)));
  }
  return s;
}

inline shapes::Stroke square(QPointF topLeft, double side) {
  return polygon(
      {topLeft, topLeft + QPointF(side, 0), topLeft + QPointF(side, side), topLeft + QPointF(0, side)});
}

inline shapes::Stroke star(QPointF centre, double outer, double inner) {
  shapes::Stroke s;
  s.closed = true;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + M_PI * i / 5;
    const double r = i % 2 == 0 ? outer : inner;
    s.points.push_back(centre + QPointF(r * std::cos(a), r * std::sin(a)));
  }
  return s;
}

// A capital A drawn as a laser artist would: two legs and a bar.
inline shapes::Drawing letterA() {
  return {polygon({{0, 100}, {40, 0}, {80, 100}}, false), polygon({{16, 60}, {64, 60}}, false)};
}

// A closed curve of many points that wanders in and out.
inline shapes::Drawing denseCurve(int points) {
  shapes::Stroke s;
  s.closed = true;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * M_PI * i / points;
    const double r = 100 + 20 * std::sin(7 * a);
    s.points.push_back(QPointF(r * std::cos(a), r * std::sin(a)));
  }
  return {s};
}

// Many small separate shapes, as a traced picture of text gives.
inline shapes::Drawing manyStrokes(int count) {
  shapes::Drawing d;
  for (int i = 0; i < count; ++i) {
    const QPointF at(25.0 * (i % 25), 25.0 * (i / 25));
    d.push_back(i % 2 == 0 ? circle(at, 8, 16) : square(at, 12));
  }
  return d;
}

// A k x k grid of circles, each drawn with `points` vertices, a diameter
// apart: many closed strokes of one size, none touching.
inline shapes::Drawing circleGrid(int k, double radius = 10, int points = 64) {
  shapes::Drawing d;
  for (int row = 0; row < k; ++row)
    for (int col = 0; col < k; ++col)
      d.push_back(circle(QPointF(4 * radius * col, 4 * radius * row), radius, points));
  return d;
}

// Lines from anywhere to anywhere on a page, as an SVG of many separate
// lines gives: long strokes that cross each other everywhere.
// Deterministic: the same count gives the same lines.
inline shapes::Drawing scatteredLines(int count, double page = 1000) {
  shapes::Drawing d;
  unsigned state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return double((state >> 8) & 0xFFFF) / 0xFFFF;
  };
  for (int i = 0; i < count; ++i) {
    const QPointF from(next() * page, next() * page);
    const QPointF to(next() * page, next() * page);
    d.push_back(polygon({from, to}, false));
  }
  return d;
}

// A hostile layout: `count` tiny strokes packed into one corner and one
// stroke far away, so that after placing almost everything shares a spot.
inline shapes::Drawing cornerCluster(int count) {
  shapes::Drawing d;
  const int side = static_cast<int>(std::ceil(std::sqrt(double(count))));
  for (int i = 0; i < count; ++i) {
    const QPointF at(0.5 * (i % side), 0.5 * (i / side));
    d.push_back(polygon({at, at + QPointF(0.2, 0.1)}, false));
  }
  d.push_back(polygon({{10000, 10000}, {10100, 10050}}, false));
  return d;
}

// Odd drawings of every kind, one a call from a seed that moves on: ends that
// meet or nearly meet, strokes that repeat, turn back, collapse to a spot or
// reach far outside the field.
inline shapes::Drawing oddDrawing(unsigned& seed) {
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % unsigned(n));
  };
  shapes::Drawing d;
  const int strokes = 1 + next(30);
  for (int s = 0; s < strokes; ++s) {
    shapes::Stroke stroke;
    stroke.closed = next(3) == 0;
    const int points = 1 + next(12);
    for (int p = 0; p < points; ++p) {
      QPointF at(next(400) - 70, next(400) - 70);
      if (next(4) == 0 && !d.empty()) at = d[size_t(next(int(d.size())))].points.back();  // meets an end
      if (next(6) == 0 && !stroke.points.empty()) at = stroke.points.back() + QPointF(0.3, 0);
      if (next(10) == 0 && !stroke.points.empty()) at = stroke.points.front();  // turns back
      stroke.points.push_back(at);
    }
    d.push_back(stroke);
    if (next(8) == 0) d.push_back(stroke);  // a repeat
  }
  return d;
}

}  // namespace laserpic::shapestest
