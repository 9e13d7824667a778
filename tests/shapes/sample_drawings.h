#pragma once

// Drawings shared by the fitter's tests and its benchmark.
#include <QPointF>

#include <cmath>

#include "shapes/drawing.h"

namespace laserpic::shapestest {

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

}  // namespace laserpic::shapestest
