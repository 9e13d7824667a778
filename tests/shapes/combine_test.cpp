// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/combine.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <optional>

#include "shapes/sample_drawings.h"
#include "shapes/text.h"

using namespace laserpic;
using namespace laserpic::shapestest;
using shapes::Drawing;

namespace {

// The box is the union of a tiny rectangle at each of the kPointCount points; a default QRectF is
// null and adds nothing, so the first point starts the box, and the 1e-9 size keeps a single point
// from being a null rectangle that the union would drop.
QRectF boxOf(const shapes::FitResult& fit) {
  QRectF box;
  for (int i = 0; i < model::kPointCount; ++i) box |= QRectF(QPointF(fit.x[i], fit.y[i]), QSizeF(1e-9, 1e-9));
  return box;
}

// How far p lies from the figure's closed path.
double distanceToFigure(const QPointF& p, const shapes::FitResult& fit) {
  // Far above any distance in the field, so the first segment always replaces it.
  double best = 1e18;
  for (int i = 0; i < model::kPointCount; ++i) {
    // For the last point j wraps to 0, so the segment from the last point back to the first is
    // measured too and the path is closed.
    const int j = (i + 1) % model::kPointCount;
    best = std::min(best, distanceToSegment(p, QPointF(fit.x[i], fit.y[i]), QPointF(fit.x[j], fit.y[j])));
  }
  return best;
}

// Points along every stroke, about a unit apart.
std::vector<QPointF> alongStrokes(const Drawing& drawing) {
  std::vector<QPointF> out;
  for (const shapes::Stroke& s : drawing) {
    const size_t n = s.points.size();
    for (size_t i = 0; i < n; ++i) {
      // An open stroke's last point is pushed on its own and no segment leads back to the first; a
      // closed stroke reaches point 0 through the modulo below.
      if (!s.closed && i + 1 == n) {
        out.push_back(s.points[i]);
        break;
      }
      const QPointF a = s.points[i], b = s.points[(i + 1) % n];
      // At least one step even when a segment is shorter than a unit or has no length, so its
      // start is still pushed; a segment 10.7 long gives 10 steps of 1.07. The end b is left to
      // the next segment, or to the open stroke's last point.
      const int steps = std::max(1, int(QLineF(a, b).length()));
      for (int k = 0; k < steps; ++k) out.push_back(a + (b - a) * (double(k) / steps));
    }
  }
  return out;
}

TEST(TextPlacement, HeightAndCentreGiveTheBox) {
  // Capitals without descenders: the box is exactly a capital high.
  const struct {
    const char* text;
    double height;
    std::optional<QPointF> centre;
  } cases[] = {
      {"H", 40, QPointF(127, 127)},
      {"HE", 20, QPointF(60, 200)},
      {"НЕТ", 60, std::nullopt},  // the field's centre
      {"ЕН", 12, QPointF(240, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const shapes::TextFigure figure =
        shapes::textFigure(QString::fromUtf8(c.text), shapes::kDefaultTextFont, {c.height, c.centre});
    ASSERT_TRUE(figure.ok) << figure.error.toStdString();
    EXPECT_TRUE(figure.warnings.isEmpty()) << figure.warnings.join('\n').toStdString();
    const QRectF box = boxOf(figure.fit);
    const QPointF centre = c.centre.value_or(QPointF(shapes::kFieldMiddle, shapes::kFieldMiddle));
    // Height is allowed 1.5 units and the centre 1 unit, since the letters are rounded onto whole
    // field units.
    EXPECT_NEAR(box.height(), c.height, 1.5);
    EXPECT_NEAR(box.center().x(), centre.x(), 1.0);
    EXPECT_NEAR(box.center().y(), centre.y(), 1.0);
  }
}

TEST(TextPlacement, WithoutAHeightTheTextFillsTheFieldAsBefore) {
  for (const char* text : {"Laser", "ЛАЗЕР\nшоу"}) {
    SCOPED_TRACE(text);
    const QString t = QString::fromUtf8(text);
    // The reference is the text's own drawing fitted to the field; with no placement textFigure
    // must give these very points, not merely close ones.
    const shapes::FitResult before =
        shapes::fitDrawing(shapes::textDrawing(t).drawing, shapes::Placement::Fit);
    const shapes::TextFigure now = shapes::textFigure(t);
    ASSERT_TRUE(now.ok);
    EXPECT_EQ(now.fit.x, before.x);
    EXPECT_EQ(now.fit.y, before.y);
  }
  // A centre alone moves the text at that size.
  const QString word = QStringLiteral("HEHEH");
  const QRectF filled = boxOf(shapes::textFigure(word).fit);
  // Only the centre is set, the height is left as a default placement has it, so the size must
  // stay the one the text gets when it fills the field.
  shapes::TextPlacement lower;
  lower.centre = QPointF(127.5, 200);
  const shapes::TextFigure moved = shapes::textFigure(word, shapes::kDefaultTextFont, lower);
  ASSERT_TRUE(moved.ok);
  const QRectF box = boxOf(moved.fit);
  EXPECT_NEAR(box.width(), filled.width(), 1.0);
  EXPECT_NEAR(box.height(), filled.height(), 1.0);
  EXPECT_NEAR(box.center().y(), 200, 1.0);
}

TEST(TextPlacement, TextPastTheEdgeIsAWarning) {
  const struct {
    double height;
    QPointF centre;
    bool past;
  } cases[] = {
      {60, QPointF(127, 127), true},  // wider than the field
      {20, QPointF(127, 127), false},
      {20, QPointF(127, 5), true},  // over the top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const shapes::TextFigure figure =
        shapes::textFigure(QStringLiteral("LASER SHOW"), shapes::kDefaultTextFont, {c.height, c.centre});
    ASSERT_TRUE(figure.ok);
    // The warning is found by a fragment of its message, so rewording that message means changing
    // this test.
    EXPECT_EQ(figure.warnings.join('\n').contains(QStringLiteral("не помещается в поле")), c.past);
  }
}

// Capitals under a field unit would be a dot, not text: refused, whether
// the height is asked for or left by a line too long for the field. The
// editor's text window and laserpic-cli get the same refusal.
TEST(TextPlacement, LettersUnderAFieldUnitAreRefused) {
  // 600 capitals in one line: filling the field's width would make each one less than a field unit
  // high.
  const QString longLine(600, QLatin1Char('W'));
  const struct {
    const char* name;
    QString text;
    double height;
    bool refused;
  } cases[] = {
      {"a tiny height", QStringLiteral("HI"), 0.0001, true},
      {"just under a unit", QStringLiteral("HI"), 0.99, true},
      {"one unit", QStringLiteral("HI"), 1, false},
      {"a line too long to fill the field with", longLine, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Height 0 asks for no height, so the last case's size comes from fitting the line to the
    // field.
    const shapes::TextFigure figure = shapes::textFigure(c.text, shapes::kDefaultTextFont, {c.height, {}});
    EXPECT_EQ(figure.ok, !c.refused);
    if (c.refused) {
      EXPECT_TRUE(figure.error.contains(QStringLiteral("ниже одной единицы поля")))
          << figure.error.toStdString();
    }
    // Adding the same text to a figure of default point arrays must be refused or accepted just as
    // the text alone is.
    const shapes::TextFigure added = shapes::textAddedToFigure(
        model::PointArray{}, model::PointArray{}, c.text, shapes::kDefaultTextFont, {c.height, {}});
    EXPECT_EQ(added.ok, !c.refused);
  }
}

TEST(AddToFigure, BothPartsStayWhereTheyStand) {
  // Keep leaves the circle at its own coordinates instead of stretching it over the field.
  const shapes::FitResult old =
      shapes::fitDrawing({circle(QPointF(70, 127), 40, 64)}, shapes::Placement::Keep);
  ASSERT_TRUE(old.ok);
  const Drawing added = {square(QPointF(150, 90), 80)};
  const shapes::FitResult both = shapes::addToFigure(old.x, old.y, added);
  ASSERT_TRUE(both.ok) << both.error.toStdString();
  // Both parts must stay put: every old point, and every unit-spaced point along the added square,
  // lies within 2 units of the combined closed path.
  for (int i = 0; i < model::kPointCount; ++i)
    EXPECT_LT(distanceToFigure(QPointF(old.x[i], old.y[i]), both), 2.0) << "old point " << i;
  for (const QPointF& p : alongStrokes(added))
    EXPECT_LT(distanceToFigure(p, both), 2.0) << p.x() << "," << p.y();
  // Through the worker the editor hands in, too.
  int calls = 0;
  const shapes::FitResult viaFitter =
      shapes::addToFigure(old.x, old.y, added, [&](const Drawing& d, shapes::Placement p) {
        ++calls;
        return shapes::fitDrawing(d, p);
      });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(viaFitter.x, both.x);
}

TEST(AddToFigure, ACollapsedFigureIsAnEmptyField) {
  model::PointArray centre;
  // Every point at the field's centre is a collapsed figure; adding to it must give exactly what
  // the added drawing gives alone.
  centre.fill(model::kCentre);
  const Drawing added = {square(QPointF(150, 90), 80)};
  const shapes::FitResult alone = shapes::fitDrawing(added, shapes::Placement::Keep);
  const shapes::FitResult both = shapes::addToFigure(centre, centre, added);
  ASSERT_TRUE(both.ok);
  EXPECT_EQ(both.x, alone.x);
  EXPECT_EQ(both.y, alone.y);
  EXPECT_TRUE(shapes::figureDrawing(centre, centre).empty());
  // Nothing on either side is an error, not an empty figure.
  EXPECT_FALSE(shapes::addToFigure(centre, centre, {}).ok);
}

TEST(AddToFigure, TextJoinsTheFigure) {
  const shapes::FitResult old =
      shapes::fitDrawing({circle(QPointF(127, 80), 50, 64)}, shapes::Placement::Keep);
  const shapes::TextPlacement below{30, QPointF(127, 200)};
  const shapes::TextFigure both =
      shapes::textAddedToFigure(old.x, old.y, QStringLiteral("HI"), shapes::kDefaultTextFont, below);
  ASSERT_TRUE(both.ok) << both.error.toStdString();
  for (int i = 0; i < model::kPointCount; ++i)
    EXPECT_LT(distanceToFigure(QPointF(old.x[i], old.y[i]), both.fit), 2.0) << "old point " << i;
  // placeText gives the strokes of the text at the same placement, so the added part can be traced
  // along them.
  const shapes::PlacedText text = shapes::placeText(QStringLiteral("HI"), shapes::kDefaultTextFont, below);
  for (const QPointF& p : alongStrokes(text.drawing)) EXPECT_LT(distanceToFigure(p, both.fit), 2.0);
}

}  // namespace
