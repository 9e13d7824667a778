#include "shapes/svg.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>

using namespace laserpic;
using shapes::svg::DrawingResult;
using shapes::svg::readDrawing;

namespace {

// A 1000 by 1000 view box renders one SVG unit to one recorded unit.
QByteArray svg(const QByteArray& body, const QByteArray& viewBox = "0 0 1000 1000") {
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + viewBox + "'>" + body + "</svg>";
}

QRectF boundsOf(const shapes::Drawing& d) {
  QRectF box;
  for (const auto& s : d)
    for (const QPointF& p : s.points)
      box = box.isNull() ? QRectF(p, QSizeF(1e-12, 1e-12)) : box.united(QRectF(p, QSizeF(1e-12, 1e-12)));
  return box;
}

std::vector<bool> closedFlags(const shapes::Drawing& d) {
  std::vector<bool> out;
  for (const auto& s : d) out.push_back(s.closed);
  return out;
}

void expectNear(const QRectF& got, const QRectF& want) {
  EXPECT_NEAR(got.left(), want.left(), 0.5);
  EXPECT_NEAR(got.top(), want.top(), 0.5);
  EXPECT_NEAR(got.right(), want.right(), 0.5);
  EXPECT_NEAR(got.bottom(), want.bottom(), 0.5);
}

TEST(SvgRead, ShapesWithTheirTransforms) {
  const struct {
    const char* name;
    QByteArray svg;
    std::vector<bool> closed;
    QRectF bounds;
  } cases[] = {
      {"rect moved",
       svg("<rect x='10' y='10' width='20' height='10' transform='translate(5,0)'/>"),
       {true},
       {15, 10, 20, 10}},
      {"line turned",
       svg("<line x1='100' y1='100' x2='200' y2='100' stroke='black' transform='rotate(90 100 100)'/>"),
       {false},
       {100, 100, 0, 100}},
      {"polyline",
       svg("<polyline points='0,0 50,100 100,0' stroke='black' fill='none'/>"),
       {false},
       {0, 0, 100, 100}},
      {"filled polyline is one closed shape",
       svg("<polyline points='0,0 50,100 100,0' stroke='black'/>"),
       {true},
       {0, 0, 100, 100}},
      {"polygon",
       svg("<polygon points='0,0 50,100 100,0' fill='none' stroke='red'/>"),
       {true},
       {0, 0, 100, 100}},
      {"circle scaled",
       svg("<circle cx='100' cy='100' r='50' transform='scale(2)'/>"),
       {true},
       {100, 100, 200, 200}},
      {"ellipse",
       svg("<ellipse cx='500' cy='500' rx='300' ry='100' fill='none' stroke='black'/>"),
       {true},
       {200, 400, 600, 200}},
      {"cubic curve, stroked",
       svg("<path d='M0,0 C0,100 100,100 100,0' fill='none' stroke='black'/>"),
       {false},
       {0, 0, 100, 75}},
      {"open path, filled", svg("<path d='M0,0 L100,0 L100,100'/>"), {true}, {0, 0, 100, 100}},
      {"nested groups",
       svg("<g transform='translate(100,0)'><g transform='scale(2)'><rect width='10' height='10'/></g></g>"),
       {true},
       {100, 0, 20, 20}},
      {"two subpaths",
       svg("<path d='M0,0 L10,0 L10,10 Z M50,50 L60,50' stroke='black' fill='none'/>"),
       {true, false},
       {0, 0, 60, 50}},
      {"view box scaled, proportions kept",
       svg("<rect width='10' height='5'/>", "0 0 10 5"),
       {true},
       {0, 0, 1000, 500}},
      {"invisible shapes count for nothing",
       svg("<rect width='500' height='500' fill='none'/><rect width='10' height='10' fill-opacity='0'/>"
           "<rect x='1' y='1' width='2' height='2'/>"),
       {true},
       {1, 1, 2, 2}},
      {"entities that expand a little",
       "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY ns 'http://www.w3.org/2000/svg'>]>"
       "<svg xmlns='&ns;' viewBox='0 0 1000 1000'><rect width='10' height='10'/></svg>",
       {true},
       {0, 0, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawingResult r = readDrawing(c.svg);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(closedFlags(r.drawing), c.closed);
    expectNear(boundsOf(r.drawing), c.bounds);
  }
}

TEST(SvgRead, CurvesAreFlattenedFinely) {
  const DrawingResult r = readDrawing(svg("<circle cx='500' cy='500' r='400'/>"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.drawing.size(), 1u);
  EXPECT_GT(r.drawing[0].points.size(), 64u);
  for (const QPointF& p : r.drawing[0].points) EXPECT_NEAR(std::hypot(p.x() - 500, p.y() - 500), 400, 1.0);
}

QByteArray billionLaughs() {
  QByteArray b = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'laugh'>";
  for (int i = 1; i < 10; ++i) {
    b += "<!ENTITY a" + QByteArray::number(i) + " '";
    for (int k = 0; k < 10; ++k) b += "&a" + QByteArray::number(i - 1) + ";";
    b += "'>";
  }
  return b + "]><svg xmlns='http://www.w3.org/2000/svg'><desc>&a9;</desc><rect width='1' height='1'/></svg>";
}

QByteArray manyFlatReferences() {
  QByteArray b = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a '" + QByteArray(1000, 'x') +
                 "'>]><svg xmlns='http://www.w3.org/2000/svg'><desc>";
  for (int i = 0; i < 2000; ++i) b += "&a;";
  return b + "</desc><rect width='1' height='1'/></svg>";
}

QByteArray nested(int depth) {
  return svg(QByteArray("<g>").repeated(depth) + "<rect width='1' height='1'/>" +
             QByteArray("</g>").repeated(depth));
}

QByteArray tooManyPoints() {
  QByteArray points;
  for (int i = 0; i < 210000; ++i)
    points += QByteArray::number(i % 1000) + "," + QByteArray::number(i / 1000) + " ";
  return svg("<polyline fill='none' stroke='black' points='" + points + "'/>");
}

TEST(SvgRead, BadAndHostileFilesAreRefused) {
  const struct {
    const char* name;
    QByteArray svg;
    const char* reason;
  } cases[] = {
      {"not XML", "this is no picture", "повреждён"},
      {"cut short", svg("<rect width='1' height='1'/>").chopped(10), "повреждён"},
      {"XML but not SVG", "<?xml version='1.0'?><html><body/></html>", "не читается"},
      {"no shapes", svg("<desc>nothing to draw</desc><g/>"), "нет ни одной фигуры"},
      {"shapes only in defs", svg("<defs><rect id='r' width='5' height='5'/></defs>"), "нет ни одной фигуры"},
      {"billion laughs", billionLaughs(), "ссылается на другие сущности"},
      {"flat entities expanding too far", manyFlatReferences(), "раскрываются"},
      {"groups nested thousands deep", nested(5000), "глубже"},
      {"too many points", tooManyPoints(), "слишком сложен"},
      {"too large", svg(QByteArray(shapes::svg::kMostBytes, ' ')), "больше"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawingResult r = readDrawing(c.svg);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << r.error.toStdString();
    EXPECT_EQ(r.error.count(QLatin1Char('\n')), 0);
  }
  // Nesting that real drawings use is fine.
  EXPECT_TRUE(readDrawing(nested(200)).ok);
}

// Linked pictures add nothing to the outlines, but the renderer reads them:
// a pipe would never answer and the import would hang.
TEST(SvgRead, LinkedPicturesThatAreNoFilesAreRefused) {
  QTemporaryDir dir;
  const QString pipe = dir.filePath("pipe");
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  auto linking = [](const QString& href) {
    return svg("<image xmlns:xlink='http://www.w3.org/1999/xlink' xlink:href='" + href.toUtf8() +
               "' width='10' height='10'/><rect width='5' height='5'/>");
  };
  for (const QString& href : {pipe, "file://" + pipe, QStringLiteral("/dev/zero")}) {
    SCOPED_TRACE(href.toStdString());
    const DrawingResult r = readDrawing(linking(href));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(href)) << r.error.toStdString();
  }
  // A missing picture is skipped, and the shapes still count.
  EXPECT_TRUE(readDrawing(linking(dir.filePath("missing.png"))).ok);
}

}  // namespace
