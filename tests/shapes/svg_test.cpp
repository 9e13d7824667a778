// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/svg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineF>
#include <QRectF>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "shapes/figure_files.h"
#include "shapes/fitter.h"
#include "shapes/svg_points.h"

using namespace laserpic;
using shapes::svg::DrawingResult;
using shapes::svg::readDrawing;

namespace {

// A 1000 by 1000 view box renders one SVG unit to one recorded unit.
QByteArray svg(const QByteArray& body, const QByteArray& viewBox = "0 0 1000 1000") {
  // Wraps the body in an svg root in the SVG namespace with no width or height, so the view box
  // alone sets the page. With the default box one unit reads as one recorded unit; with "0 0 10 5"
  // a 10 by 5 rect comes back as 1000 by 500.
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + viewBox + "'>" + body + "</svg>";
}

// Bounding box of every point of every stroke; an empty drawing gives a default, null QRectF.
QRectF inkBounds(const shapes::Drawing& d) {
  // Each point enters as a rect of side 1e-12, because QRectF::united skips null rects and a rect
  // of no size is null, so a bare point would be lost. The 1e-12 is far inside the 0.5 tolerance
  // of expectNear.
  QRectF box;
  for (const auto& s : d)
    for (const QPointF& p : s.points)
      box = box.isNull() ? QRectF(p, QSizeF(1e-12, 1e-12)) : box.united(QRectF(p, QSizeF(1e-12, 1e-12)));
  return box;
}

// One flag per stroke in order, so comparing the vector checks both how many strokes were read and
// which of them are closed.
std::vector<bool> closedFlags(const shapes::Drawing& d) {
  std::vector<bool> out;
  for (const auto& s : d) out.push_back(s.closed);
  return out;
}

// Each edge must lie within 0.5 units. Rects are given as x, y, width, height, so {15, 10, 20, 10}
// expects right 35 and bottom 20.
void expectNear(const QRectF& got, const QRectF& want) {
  EXPECT_NEAR(got.left(), want.left(), 0.5);
  EXPECT_NEAR(got.top(), want.top(), 0.5);
  EXPECT_NEAR(got.right(), want.right(), 0.5);
  EXPECT_NEAR(got.bottom(), want.bottom(), 0.5);
}

// Each case reads one document and checks the strokes' closed flags and their joint bounds.
// Filling decides closure: a filled polyline or open path comes back closed, a stroked one with
// fill none stays open.
TEST(SvgRead, ShapesWithTheirTransforms) {
  const struct {
    const char* name;
    QByteArray svg;
    // One entry per expected stroke, in the order the reader gives them; "two subpaths" expects
    // the closed square first, then the open line.
    std::vector<bool> closed;
    // Worked bounds: the circle of r 50 at 100,100 under scale(2) has centre 200,200 and r 100, so
    // {100, 100, 200, 200}. The cubic's y is 300t(1-t), highest at t = 0.5, which gives the height
    // of 75.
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
  // ASSERT_TRUE returns from the whole test, so a document that fails to read stops the cases
  // after it as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawingResult r = readDrawing(c.svg);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(closedFlags(r.drawing), c.closed);
    expectNear(inkBounds(r.drawing), c.bounds);
  }
}

// A circle of radius 400 must come back as more than 64 points, each within one unit of the true
// radius; only the vertices are checked, not the chords between them.
TEST(SvgRead, CurvesAreFlattenedFinely) {
  const DrawingResult r = readDrawing(svg("<circle cx='500' cy='500' r='400'/>"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.drawing.size(), 1u);
  EXPECT_GT(r.drawing[0].points.size(), 64u);
  for (const QPointF& p : r.drawing[0].points) EXPECT_NEAR(std::hypot(p.x() - 500, p.y() - 500), 400, 1.0);
}

// What a browser shows, as lines through the document's units.
using Outline = std::vector<std::vector<QPointF>>;

// Gives steps + 1 = 721 points from fromDegrees to toDegrees inclusive, so a full circle repeats
// its first point and the open line closes. Y points down, so 90 degrees lies below the centre: 90
// to 270 is the left half, -90 to 90 the right half.
std::vector<QPointF> arc(QPointF centre, QSizeF radii, double fromDegrees = 0, double toDegrees = 360) {
  std::vector<QPointF> out;
  const int steps = 720;
  for (int i = 0; i <= steps; ++i) {
    const double a = (fromDegrees + (toDegrees - fromDegrees) * i / steps) * M_PI / 180;
    out.push_back(centre + QPointF(radii.width() * std::cos(a), radii.height() * std::sin(a)));
  }
  return out;
}

// A circle's arc: the same radius along both axes.
std::vector<QPointF> arc(QPointF centre, double radius, double fromDegrees = 0, double toDegrees = 360) {
  return arc(centre, QSizeF(radius, radius), fromDegrees, toDegrees);
}

// Five points, the first repeated at the end, so the rectangle closes when read as an open line.
std::vector<QPointF> box(double x, double y, double w, double h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

// Projects p onto a-b, clamps the parameter to [0, 1] and measures to that point; a segment of no
// length measures to a. With a = 0,0 and b = 10,0, p = 5,5 gives t = 0.5 and 5; p = 15,0 clamps to
// t = 1 and gives 5.
double distanceToLine(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double len2 = QPointF::dotProduct(d, d);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
  return QLineF(p, a + d * t).length();
}

// Checks a figure against the outline a browser shows: every part of the
// outline lies within 1.5 field units of the figure's path, and no figure
// point lies more than 3 units from the outline. The figure is fitted, so
// the outline is placed the way the fitter places a drawing of its bounds.
class VisibleOutline : public ::testing::Test {
 protected:
  // The document is read, fitted with Placement::Fit, and the expected outline is mapped into the
  // field before both directions are compared.
  static void expectFigureShows(const QByteArray& document, const Outline& visible) {
    const DrawingResult read = readDrawing(document);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    const shapes::FitResult fit = shapes::fitDrawing(read.drawing, shapes::Placement::Fit);
    ASSERT_TRUE(fit.ok) << fit.error.toStdString();

    // Bounds of the expected outline, from which its placement in the field is worked out.
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const auto& line : visible)
      for (const QPointF& p : line) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
      }
    // The longer side of the outline's box becomes 251 field units and its centre lands on 127.5,
    // 127.5. A circle of r 200 at 500,500 spans 400, so scale is 0.6275 and the centre maps to
    // 127.5, 127.5.
    const double scale = 251.0 / std::max(right - left, bottom - top);
    const QPointF centre((left + right) / 2, (top + bottom) / 2);
    Outline field;
    for (const auto& line : visible) {
      std::vector<QPointF> mapped;
      for (const QPointF& p : line) mapped.push_back((p - centre) * scale + QPointF(127.5, 127.5));
      field.push_back(mapped);
    }

    std::vector<QPointF> figure;
    // The fit gives 256 points in fit.x and fit.y; they are read as one closed loop, the last
    // point joined back to the first through the modulo below.
    for (int i = 0; i < 256; ++i) figure.emplace_back(fit.x[i], fit.y[i]);
    auto toFigure = [&](QPointF p) {
      double best = INFINITY;
      for (int i = 0; i < 256; ++i)
        best = std::min(best, distanceToLine(p, figure[i], figure[(i + 1) % 256]));
      return best;
    };
    // Only consecutive points within each line are joined, never the last to the first, which is
    // why box and arc repeat their first point.
    auto toVisible = [&](QPointF p) {
      double best = INFINITY;
      for (const auto& line : field)
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
          best = std::min(best, distanceToLine(p, line[i], line[i + 1]));
      return best;
    };

    // Every outline segment is sampled every 0.25 field units, both ends included, and the worst
    // distance to the figure's path is kept. A segment 10 units long gives 40 steps and 41
    // samples.
    double uncovered = 0;
    for (const auto& line : field)
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        // The floor of one step keeps a segment of no length sampled at its ends.
        const int steps = std::max(1, int(QLineF(line[i], line[i + 1]).length() / 0.25));
        for (int k = 0; k <= steps; ++k)
          uncovered = std::max(uncovered, toFigure(line[i] + (line[i + 1] - line[i]) * (double(k) / steps)));
      }
    // Only the figure's vertices are checked against the outline, not points along the figure's
    // segments.
    double astray = 0;
    for (const QPointF& p : figure) astray = std::max(astray, toVisible(p));
    EXPECT_LE(uncovered, 1.5);
    EXPECT_LE(astray, 3.0);
  }
};

TEST_F(VisibleOutline, OnlyWhatABrowserPaintsIsDrawn) {
  // XLink namespace declaration, placed before xlink:href on the use elements below.
  const QByteArray use = "xmlns:xlink='http://www.w3.org/1999/xlink' ";
  const struct {
    const char* name;
    QByteArray svg;
    // Worked placements: the stretched symbol maps its 10 by 10 view box onto 600 by 300 at
    // 100,200, so x scales by 60 and y by 30, and the circle at 5,5 of r 4 becomes centre 400,350
    // with radii 240 and 120. Kept in proportion, 10 by 10 into 800 by 400 scales by 40 and is
    // centred 200 units in, so the circle at 5,10 becomes centre 400,400, r 160; the viewport's
    // bottom at 400 leaves its upper half and the chord from 240 to 560.
    Outline visible;
  } cases[] = {
      {"mask content",
       svg("<mask id='m'><rect x='0' y='0' width='1000' height='1000' fill='white'/></mask>"
           "<circle cx='500' cy='500' r='200'/>"),
       {arc({500, 500}, 200)}},
      {"clip path content",
       svg("<clipPath id='c'><rect x='10' y='10' width='900' height='50'/></clipPath>"
           "<circle cx='500' cy='500' r='200'/>"),
       {arc({500, 500}, 200)}},
      {"marker content",
       svg("<marker id='m' markerWidth='300' markerHeight='300'><rect width='300' height='300'/></marker>"
           "<line x1='100' y1='500' x2='900' y2='500' stroke='black' marker-end='url(#m)'/>"),
       {{{100, 500}, {900, 500}}}},
      {"pattern content, and a shape it fills",
       svg("<pattern id='p' width='20' height='20' patternUnits='userSpaceOnUse'>"
           "<rect x='700' y='700' width='200' height='200'/></pattern>"
           "<rect x='100' y='200' width='600' height='400' fill='url(#p)'/>"),
       {box(100, 200, 600, 400)}},
      {"symbol, placed by use, its view box stretched",
       svg("<symbol id='s' viewBox='0 0 10 10' preserveAspectRatio='none'><circle cx='5' cy='5' "
           "r='4'/></symbol>"
           "<use " +
           use + "xlink:href='#s' x='100' y='200' width='600' height='300'/>"),
       {arc({400, 350}, QSizeF(240, 120))}},
      {"symbol, view box kept in proportion and cut by the viewport",
       svg("<symbol id='s' viewBox='0 0 10 10'><circle cx='5' cy='10' r='4'/></symbol>"
           "<use " +
           use + "xlink:href='#s' width='800' height='400'/>"),
       {arc({400, 400}, 160, 180, 360), {{240, 400}, {560, 400}}}},
      {"symbol that hides itself, as sprite sheets do, shows where use places it",
       svg("<symbol id='s' style='display:none' viewBox='0 0 10 10' preserveAspectRatio='none'>"
           "<circle cx='5' cy='5' r='4'/></symbol>"
           "<use " +
           use + "xlink:href='#s' x='100' y='200' width='600' height='300'/>"),
       {arc({400, 350}, QSizeF(240, 120))}},
      {"nested svg, its view box stretched",
       svg("<svg x='100' y='100' width='600' height='300' viewBox='0 0 4 4' preserveAspectRatio='none'>"
           "<circle cx='2' cy='2' r='2'/></svg>"),
       {arc({400, 250}, QSizeF(300, 150))}},
      {"nested svg cuts what leaves its viewport",
       svg("<svg x='100' y='100' width='400' height='400' viewBox='0 0 4 4'>"
           "<circle cx='4' cy='2' r='1' fill='none' stroke='black'/></svg>"),
       {arc({500, 300}, 100, 90, 270)}},
      {"shape off the page",
       svg("<rect x='1200' y='100' width='300' height='300'/><rect x='100' y='-900' width='50' height='50'/>"
           "<circle cx='500' cy='500' r='300'/>"),
       {arc({500, 500}, 300)}},
      {"shape crossing the page's edge",
       svg("<circle cx='0' cy='500' r='400' fill='none' stroke='black'/>"),
       {arc({0, 500}, 400, -90, 90)}},
      {"fill crossing the page's edge, which shows as its side",
       svg("<path d='M-300,100 H700 L900,500 L700,900 H-300 Z'/>"),
       {{{0, 100}, {700, 100}, {900, 500}, {700, 900}, {0, 900}, {0, 100}}}},
      {"page wider than its view box",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' width='200' height='100'>"
       "<circle cx='-20' cy='50' r='20'/><rect x='160' y='0' width='10' height='10'/></svg>",
       {arc({-20, 50}, 20)}},
      {"transparent paint",
       svg("<rect x='0' y='0' width='900' height='900' fill-opacity='0'/>"
           "<g opacity='0'><rect x='10' y='10' width='800' height='800'/></g>"
           "<g opacity='0.5'><g style='opacity:0'><rect x='20' y='20' width='800' height='800'/></g></g>"
           "<rect x='30' y='30' width='800' height='800' fill='rgba(10,20,30,0)'/>"
           "<style>.t{fill:rgba(0 0 0 / 0%)}</style><rect class='t' x='40' y='40' width='800' height='800'/>"
           "<rect x='50' y='50' width='800' height='800' fill='#12345600'/>"
           "<rect x='60' y='60' width='800' height='800' fill='none' stroke='transparent'/>"
           "<rect x='70' y='70' width='800' height='800' fill='none' stroke='hsla(0,50%,50%,0)'/>"
           "<rect x='80' y='80' width='800' height='800' opacity='0%'/>"
           "<rect x='90' y='90' width='800' height='800' style='fill-opacity: 0%'/>"
           "<circle cx='500' cy='500' r='250' fill='rgba(10,20,30,0.5)'/>"),
       {arc({500, 500}, 250)}},
      {"fill cut by its clip path shows the clip's edge inside it",
       svg("<clipPath id='c'><rect x='0' y='0' width='500' height='1000'/></clipPath>"
           "<circle cx='500' cy='500' r='300' clip-path='url(#c)'/>"),
       {arc({500, 500}, 300, 90, 270), {{500, 200}, {500, 800}}}},
      {"fill with a hole cut by its clip path gets the clip's edge only where it is filled",
       svg("<clipPath id='c'><rect x='0' y='0' width='500' height='1000'/></clipPath>"
           "<path fill-rule='evenodd' d='M200,200h600v600h-600zM400,400h200v200h-200z' "
           "clip-path='url(#c)'/>"),
       {{{500, 200},
         {200, 200},
         {200, 800},
         {500, 800},
         {500, 600},
         {400, 600},
         {400, 400},
         {500, 400},
         {500, 200}}}},
      {"fill that its clip path's edge follows",
       svg("<clipPath id='c'><rect x='200' y='300' width='600' height='400'/></clipPath>"
           "<rect x='200' y='300' width='600' height='400' clip-path='url(#c)'/>"),
       {box(200, 300, 600, 400)}},
      {"shape cut by its clip path",
       svg("<clipPath id='c'><rect x='300' y='0' width='400' height='1000'/></clipPath>"
           "<line x1='100' y1='500' x2='900' y2='500' stroke='black' clip-path='url(#c)'/>"),
       {{{300, 500}, {700, 500}}}},
      {"clip path in the units of the shape's bounds, under its transform",
       svg("<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
           "<g transform='translate(100 0)'><circle cx='400' cy='500' r='300' fill='none' stroke='black' "
           "clip-path='url(#c)'/></g>"),
       {arc({500, 500}, 300, 90, 270)}},
      {"shape cut by its mask's shapes",
       svg("<mask id='m'><circle cx='500' cy='500' r='200' fill='white'/></mask>"
           "<line x1='0' y1='500' x2='1000' y2='500' stroke='black' mask='url(#m)'/>"),
       {{{300, 500}, {700, 500}}}},
      {"use that refers to itself",
       svg("<g id='g'><use " + use + "xlink:href='#g'/><rect x='100' y='100' width='800' height='400'/></g>"),
       {box(100, 100, 800, 400)}},
  };
  // Each case runs the whole read, fit and compare; SCOPED_TRACE names the case in any failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectFigureShows(c.svg, c.visible);
  }
}

// A closed line that the page cuts comes back as one open piece when what
// is left is one run, joined across its first point.
TEST(SvgRead, OutlineCutByThePageStaysInOrder) {
  // The rect spans x -500 to 500, so the page's left edge at x 0 cuts it; what is left runs 0,100
  // to 500,100 to 500,900 to 0,900, one open run of four points in that order.
  const DrawingResult r =
      readDrawing(svg("<rect x='-500' y='100' width='1000' height='800' fill='none' stroke='black'/>"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.drawing.size(), 1u);
  const shapes::Stroke& s = r.drawing[0];
  EXPECT_FALSE(s.closed);
  ASSERT_EQ(s.points.size(), 4u);
  // A rect of no size around one point lets expectNear compare single points with the same 0.5
  // tolerance.
  expectNear(QRectF(s.points.front(), s.points.front()), QRectF(0, 100, 0, 0));
  expectNear(QRectF(s.points[1], s.points[1]), QRectF(500, 100, 0, 0));
  expectNear(QRectF(s.points[2], s.points[2]), QRectF(500, 900, 0, 0));
  expectNear(QRectF(s.points.back(), s.points.back()), QRectF(0, 900, 0, 0));
}

// Eleven levels, each a group of ten uses of the level below, so the final use of a11 would expand
// to 10^11 copies of the unit rect.
QByteArray useBomb() {
  QByteArray b = "<defs><rect id='a0' width='1' height='1'/>";
  for (int i = 1; i < 12; ++i) {
    b += "<g id='a" + QByteArray::number(i) + "'>";
    for (int k = 0; k < 10; ++k) b += "<use xlink:href='#a" + QByteArray::number(i - 1) + "'/>";
    b += "</g>";
  }
  return svg("<g xmlns:xlink='http://www.w3.org/1999/xlink'>" + b + "</defs><use xlink:href='#a11'/></g>");
}

// A straight chain: each use refers to the one before, so the final use sits length references
// deep. A length of 2000 must be refused and 100 read.
QByteArray useChain(int length) {
  QByteArray b = "<defs><rect id='a0' width='1' height='1'/>";
  for (int i = 1; i < length; ++i)
    b += "<use id='a" + QByteArray::number(i) + "' xlink:href='#a" + QByteArray::number(i - 1) + "'/>";
  return svg("<g xmlns:xlink='http://www.w3.org/1999/xlink'>" + b + "</defs><use xlink:href='#a" +
             QByteArray::number(length - 1) + "'/></g>");
}

// A clip path of edges that all span the page, over a line that crosses
// it thousands of times: every test meets every edge.
QByteArray hardToCut() {
  // The clip polygon zig-zags between y 0 and 1000 in x steps of 0.05, spanning x 0 to 999.95. The
  // line jumps between x 0 and 1000 while rising 0.06 per point, so each of its 15999 segments
  // crosses the page and meets all 20000 clip edges.
  QByteArray clip, line;
  for (int i = 0; i < 20000; ++i) clip += QByteArray::number(i * 0.05) + (i % 2 ? ",1000 " : ",0 ");
  for (int i = 0; i < 16000; ++i)
    line += QByteArray::number((i % 2) * 1000) + "," + QByteArray::number(1 + i * 0.06) + " ";
  return svg("<clipPath id='c'><polygon points='" + clip + "'/></clipPath>" +
             "<polyline clip-path='url(#c)' fill='none' stroke='black' points='" + line + "'/>");
}

// Nine levels of entities, each made of ten references to the one below, so a9 would expand to
// 10^9 copies of the base word.
QByteArray billionLaughs() {
  QByteArray b = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'laugh'>";
  for (int i = 1; i < 10; ++i) {
    b += "<!ENTITY a" + QByteArray::number(i) + " '";
    for (int k = 0; k < 10; ++k) b += "&a" + QByteArray::number(i - 1) + ";";
    b += "'>";
  }
  return b + "]><svg xmlns='http://www.w3.org/2000/svg'><desc>&a9;</desc><rect width='1' height='1'/></svg>";
}

// No nesting at all: one entity of 1000 characters referenced 2000 times, two million characters
// once expanded.
QByteArray manyFlatReferences() {
  QByteArray b = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a '" + QByteArray(1000, 'x') +
                 "'>]><svg xmlns='http://www.w3.org/2000/svg'><desc>";
  for (int i = 0; i < 2000; ++i) b += "&a;";
  return b + "</desc><rect width='1' height='1'/></svg>";
}

// depth groups around one rect; 5000 deep must be refused, 200 deep read.
QByteArray nested(int depth) {
  return svg(QByteArray("<g>").repeated(depth) + "<rect width='1' height='1'/>" +
             QByteArray("</g>").repeated(depth));
}

// 210000 points, x = i % 1000 and y = i / 1000, so 210 rows of 1000 points, more than the reader
// takes.
QByteArray tooManyPoints() {
  QByteArray points;
  for (int i = 0; i < 210000; ++i)
    points += QByteArray::number(i % 1000) + "," + QByteArray::number(i / 1000) + " ";
  return svg("<polyline fill='none' stroke='black' points='" + points + "'/>");
}

// Each document must be refused with an error holding the given fragment, on one line.
TEST(SvgRead, BadAndHostileFilesAreRefused) {
  const struct {
    const char* name;
    QByteArray svg;
    // A fragment of the expected error wording, matched with contains, not the whole message.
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
      {"uses that multiply each other", useBomb(), "слишком сложен"},
      {"uses that refer down a long chain", useChain(2000), "глубже"},
      {"clip path too costly to cut by", hardToCut(), "слишком"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawingResult r = readDrawing(c.svg);
    // The too-large case is kMostBytes of spaces plus the svg wrapper, so it exceeds the limit by
    // the wrapper's length.
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << r.error.toStdString();
    // No newline in any refusal, so the message stays one line wherever it is shown.
    EXPECT_EQ(r.error.count(QLatin1Char('\n')), 0);
  }
  // Nesting and references that real drawings use are fine.
  EXPECT_TRUE(readDrawing(nested(200)).ok);
  EXPECT_TRUE(readDrawing(useChain(100)).ok);
}

// The clip and mask marks between the rewrite and the recorder cannot be
// forged: however a document sets a miter limit (10^7 plus a code among
// them), a rectangle and a circle beside it stay as they are, and real clip
// paths still cut.
TEST(SvgRead, ADocumentsOwnMiterLimitsAreDrawnAsLimits) {
  // A filled rect spanning 100 to 300 and a filled circle spanning 500 to 700, put beside a
  // one-unit stroked path at the origin in every case.
  const QByteArray shapes =
      "<rect x='100' y='100' width='200' height='200'/><circle cx='600' cy='600' r='100'/>";
  const struct {
    const char* name;
    QByteArray svg;
  } cases[] = {
      {"attribute", svg("<path d='M0 0h1' stroke='black' stroke-miterlimit='10000000'/>" + shapes)},
      {"an area's outline", svg("<path d='M0 0h1' stroke='black' stroke-miterlimit='10000002'/>" + shapes)},
      {"an area's end", svg(shapes + "<path d='M0 0h1' stroke='black' stroke-miterlimit='10000003'/>")},
      {"style", svg("<path d='M0 0h1' style='stroke:black;stroke-miterlimit:10000000'/>" + shapes)},
      {"style sheet", svg("<style>path{stroke-miterlimit:10000000}</style>"
                          "<path d='M0 0h1' stroke='black'/>" + shapes)},
      {"inherited", svg("<g stroke-miterlimit='1e7'><path d='M0 0h1' stroke='black'/></g>" + shapes)},
      {"beside a clip path",
       svg("<clipPath id='c'><rect x='0' y='0' width='1000' height='1000'/></clipPath>"
           "<path d='M0 0h1' stroke='black' stroke-miterlimit='10000000'/>"
           "<g clip-path='url(#c)'>" + shapes + "</g>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawingResult r = readDrawing(c.svg);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    shapes::Drawing closed;
    // Keeps closed strokes of more than two points, so the stroked one-unit path drops out and
    // exactly the rect and the circle must remain, in document order.
    std::copy_if(r.drawing.begin(), r.drawing.end(), std::back_inserter(closed),
                 [](const shapes::Stroke& s) { return s.closed && s.points.size() > 2; });
    ASSERT_EQ(closed.size(), 2u);
    expectNear(inkBounds({closed[0]}), QRectF(100, 100, 200, 200));
    expectNear(inkBounds({closed[1]}), QRectF(500, 500, 200, 200));
    // The whole drawing runs from the short path at the origin to the circle's far edge, 0 to 700
    // both ways.
    expectNear(inkBounds(r.drawing), QRectF(0, 0, 700, 700));
  }
}

// A view box with no area, or a negative side, shows nothing at all.
TEST(SvgRead, AViewBoxWithoutAreaShowsNothing) {
  // Each box below has a side of zero or less, and each must be refused with the same message as a
  // drawing with no shapes; a 100 by 100 box reads.
  const QByteArray square = "<rect x='10' y='10' width='50' height='50'/>";
  for (const char* box : {"0 0 0 0", "0 0 100 0", "0 0 0 100", "0 0 -100 100", "0 0 100 -1"}) {
    SCOPED_TRACE(box);
    const DrawingResult r = readDrawing(svg(square, box));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString::fromUtf8("в рисунке нет ни одной фигуры"));
  }
  EXPECT_TRUE(readDrawing(svg(square, "0 0 100 100")).ok);
}

// Linked pictures add nothing to the outlines, but the renderer reads them:
// a pipe would never answer and the import would hang. However a reference
// is spelled, what it resolves to decides.
TEST(SvgRead, LinkedPicturesThatAreNoFilesAreRefused) {
  // A fifo, a symbolic link picture.png pointing at it, and a regular file plain.png, all in a
  // temporary directory.
  QTemporaryDir dir;
  const QString pipe = dir.filePath("pipe");
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(pipe, dir.filePath("picture.png")));
  QFile plain(dir.filePath("plain.png"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly) && plain.write("not really a picture") > 0);
  plain.close();
  const QString previous = QDir::currentPath();
  // The directory becomes current so relative references such as 'pipe' and 'picture.png' resolve
  // inside it.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  auto linking = [](const QByteArray& attributes) {
    return svg("<image " + attributes + " width='10' height='10'/><rect width='5' height='5'/>");
  };
  const QByteArray xlink = "xmlns:xlink='http://www.w3.org/1999/xlink' ";
  // A character device; any reference that resolves to it must be refused like the pipe.
  const QByteArray zero = "/dev/zero";
  const struct {
    const char* name;
    QByteArray attributes;
  } refused[] = {
      {"a pipe", xlink + "xlink:href='" + pipe.toUtf8() + "'"},
      {"a pipe as a file URL", xlink + "xlink:href='file://" + pipe.toUtf8() + "'"},
      {"a device", xlink + "xlink:href='" + zero + "'"},
      {"a leading space", xlink + "xlink:href=' " + zero + "'"},
      {"an encoded line break and tab", xlink + "xlink:href='&#x09;" + zero + "&#x0A;'"},
      {"a plain href", "href='" + zero + "'"},
      {"another prefix for XLink", "xmlns:foo='http://www.w3.org/1999/xlink' foo:href='" + zero + "'"},
      {"the xlink prefix in another namespace", "xmlns:xlink='urn:other' xlink:href='" + zero + "'"},
      {"a harmless href first", xlink + "href='plain.png' xlink:href='" + zero + "'"},
      {"a percent-encoded file URL", xlink + "xlink:href='file:///dev/%7Aero'"},
      {"a link to a pipe", xlink + "xlink:href='picture.png'"},
      {"a relative path", xlink + "xlink:href='pipe'"},
  };
  // Every spelling below resolves to a device or a pipe, and each must be refused with the same
  // one-line fragment.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const DrawingResult r = readDrawing(linking(c.attributes));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8("не обычный файл"))) << r.error.toStdString();
    EXPECT_EQ(r.error.count(QLatin1Char('\n')), 0) << r.error.toStdString();
  }
  // The message quotes the reference as written, and says where a link leads.
  EXPECT_TRUE(
      readDrawing(linking(xlink + "xlink:href='" + zero + "'")).error.contains(QLatin1String("/dev/zero")));
  EXPECT_TRUE(readDrawing(linking(xlink + "xlink:href='picture.png'")).error.contains(pipe));
  // A missing picture is skipped, and the shapes still count; so do plain
  // files and inline pictures, whatever the spaces around them.
  for (const QByteArray& fine :
       {xlink + "xlink:href='" + dir.filePath("missing.png").toUtf8() + "'",
        xlink + "xlink:href=' plain.png&#x0A;'", "href='file://" + plain.fileName().toUtf8() + "'",
        xlink + "xlink:href=' data:image/png;base64,AAAA'"}) {
    SCOPED_TRACE(fine.toStdString());
    const DrawingResult r = readDrawing(linking(fine));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
  }
  // Restores the working directory so later tests resolve paths from where they started.
  QDir::setCurrent(previous);
}

// Whether a document may hold text is told from its bytes: the names of
// text elements in any spelling, and any encoding that does not keep ASCII
// as it is, count; a document without them needs no fonts.
TEST(SvgRead, TextIsFoundInTheBytes) {
  // mayHoldText is given raw bytes. The UTF-16 copy takes QString's code units in the host's byte
  // order, with no byte order mark; its interleaved bytes do not keep ASCII as it is, so it counts
  // as text.
  const QByteArray shapes = svg("<rect width='5' height='5' fill='#000'/><path d='M0 0L9 9'/>");
  const QString withText = QString::fromUtf8(svg("<text x='1' y='9'>ЛАЗЕР</text>"));
  QByteArray utf16(reinterpret_cast<const char*>(withText.utf16()), withText.size() * 2);
  const struct {
    const char* name;
    QByteArray document;
    bool text;
  } cases[] = {
      {"shapes only", shapes, false},
      {"declared UTF-8", "<?xml version='1.0' encoding='UTF-8'?>" + shapes, false},
      {"declared Latin-1 after a byte order mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + shapes, false},
      {"a text element", withText.toUtf8(), true},
      {"a span", svg("<tspan>A</tspan>"), true},
      {"a text area with a break", svg("<textArea>A<tbreak/>B</textArea>"), true},
      {"names in capitals", svg("<TEXT>A</TEXT>"), true},
      {"a name in an entity", "<!DOCTYPE svg [<!ENTITY t '<text>A</text>'>]>" + svg("&t;"), true},
      {"UTF-16", utf16, true},
      {"another encoding declared", "<?xml version='1.0' encoding='UTF-7'?>" + shapes, true},
      {"a declaration cut short", "<?xml version='1.0' encoding='UTF-8'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shapes::svg::mayHoldText(c.document), c.text);
  }
}

// Sum of the points of all strokes, compared with the count taken from the path data.
qsizetype recordedPoints(const shapes::Drawing& d) {
  qsizetype n = 0;
  for (const shapes::Stroke& s : d) n += qsizetype(s.points.size());
  return n;
}

// The points counted from a path's data before the renderer sees it never
// exceed what the recorder keeps of the filled path, whatever the data.
TEST(SvgRead, PathDataCountsNoMorePointsThanAreDrawn) {
  // One move then 20000 pairs of lines between 1,0 and 0,0, 40000 line commands in all, past what
  // the renderer keeps.
  QByteArray longPath = "M0 0";
  for (int i = 0; i < 20000; ++i) longPath += " L1 0 L0 0";
  const struct {
    const char* name;
    QByteArray data;
    // The exact count leastPathPoints must give, and a floor for what the reader records. One per
    // command that moves the pen: "lines" gives 3, and in "repeated points" only the step to 5,5
    // counts. An arc, a stray character or a bad number stops the count at the commands before it.
    qsizetype least;
  } cases[] = {
      {"lines", "M0 0 L10 0 L10 10 L0 10", 3},
      {"relative and axis lines, closed", "m5 5 h10 v10 h-10 z", 3},
      {"repeated points count once", "M0 0 L0 0 L5 5 l0 0 L5 5", 1},
      {"curves", "M0 0 C0 10 10 10 10 0 S20 -10 20 0 Q25 5 30 0 T40 0", 4},
      {"lines after a move", "M0 0 10 0 10 10", 2},
      {"numbers run together", "M0,0L10-5L.5.5", 2},
      {"subpaths", "M0 0 L1 1 Z M5 5 L6 6 Z l3 0", 3},
      {"an arc stops the count", "M0 0 L10 0 A5 5 0 0 1 20 0 L30 30", 1},
      {"a stray character stops it", "M0 0 L10 0 # L20 20", 1},
      {"an exponent without digits", "M0 0 L5 5 L1e 0", 1},
      {"a coordinate the renderer drops", "M0 0 L10 0 L1e200 0 L5 5", 1},
      {"no move first", "L10 10 L20 20", 0},
      {"longer than the renderer keeps", longPath, 31999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shapes::svg::leastPathPoints(QString::fromLatin1(c.data)), c.least);
    const DrawingResult r = readDrawing(svg("<path fill='#000' d='" + c.data + "'/>"));
    // With no counted point the path may draw nothing and be refused, so ok is only required when
    // least is positive; an empty result records 0, which still satisfies the check below.
    if (c.least > 0) {
      ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    EXPECT_LE(c.least, recordedPoints(r.drawing));
  }
}

// Drawings over the point limit are refused whether the count before the
// renderer or the recorder finds it; a shape that may not show counts for
// nothing before the renderer, so what it leaves within the limit is read.
TEST(SvgRead, PointsOverTheLimitAreRefusedOnlyWhenTheyShow) {
  // The same 210000 points as tooManyPoints, once filled and once with no paint attributes at all.
  QByteArray points;
  for (int i = 0; i < 210000; ++i)
    points += QByteArray::number(i % 1000) + "," + QByteArray::number(i / 1000) + " ";
  const QByteArray polyline = "<polyline fill='#000' points='" + points + "'/>";
  const QByteArray bare = "<polyline points='" + points + "'/>";
  // Seven paths of 15000 pairs of lines each, 30000 line commands a path, 210000 together.
  QByteArray paths;  // each within the renderer's own limit, together past ours
  for (int p = 0; p < 7; ++p) {
    paths += "<path d='M0 " + QByteArray::number(p);
    for (int i = 0; i < 15000; ++i)
      paths += " L" + QByteArray::number(i % 900 + 1) + " " + QByteArray::number(p) + " L0 0";
    paths += "'/>";
  }
  const QByteArray square = "<rect width='10' height='10'/>";
  // Fragment of the point-limit refusal, so other refusals are not mistaken for it.
  const QString over = QStringLiteral("больше 200000 точек");
  const struct {
    const char* name;
    QByteArray body;
    bool refused;
  } cases[] = {
      {"a filled polyline", polyline, true},
      {"paths together", paths, true},
      {"a stroked polyline", "<g fill='none' stroke='#000'>" + polyline + "</g>", true},
      {"in a group turned off", "<g display='none'>" + polyline + "</g>" + square, false},
      {"a stroke of no width", "<g fill='none' stroke='#000' stroke-width='0'>" + bare + "</g>" + square,
       false},
      {"hidden", "<g visibility='hidden'>" + polyline + "</g>" + square, false},
      {"fill opacity nought", "<g fill-opacity='0'>" + bare + "</g>" + square, false},
      {"opacity nought", "<g opacity='0'>" + polyline + "</g>" + square, false},
      {"transparent", "<g style='fill:transparent'>" + bare + "</g>" + square, false},
      {"a switch's second child", "<switch>" + square + polyline + "</switch>", false},
      {"in definitions", "<defs>" + polyline + "</defs>" + square, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawingResult r = readDrawing(svg(c.body));
    // A refused case must fail with the point-limit message; a case not refused must read, since
    // the square beside it always shows.
    EXPECT_EQ(!r.ok && r.error.contains(over), c.refused) << r.error.toStdString();
    if (!c.refused) {
      EXPECT_TRUE(r.ok) << r.error.toStdString();
    }
  }
}

// A style sheet instruction makes the renderer read the file it names, a
// pipe or a device as well; drawings carry their styles in <style>.
TEST(SvgRead, StyleSheetInstructionsAreRefused) {
  // A device and a plain relative name are both refused, with the same exact message, whether or
  // not the named file exists.
  for (const QByteArray& href : {QByteArray("/dev/zero"), QByteArray("style.css")}) {
    SCOPED_TRACE(href.toStdString());
    const DrawingResult r = readDrawing("<?xml version='1.0'?>\n<?xml-stylesheet type='text/css' href='" +
                                        href + "'?>\n" + svg("<rect width='5' height='5'/>"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString::fromUtf8("внешние таблицы стилей не поддерживаются"));
  }
}

}  // namespace

namespace {

// Documents whose drawing has no size the field can show: scaled past a
// double's range, or shrunk onto one spot. They are refused the way
// laserpic-cli and the editor read an SVG file (importFigure) and take one
// to add (importDrawing), instead of becoming a still beam on the centre.
// A huge page whose view box maps the drawing back is no such document.
TEST(SvgRead, DegenerateDrawingsAreRefused) {
  // An open stroked square from 100 to 600, scaled, shrunk or put on a huge page by each case.
  const QByteArray square = "<rect x='100' y='100' width='500' height='500' fill='none' stroke='black'/>";
  const QString degenerate = QStringLiteral("рисунок вырожден");
  const struct {
    const char* name;
    QByteArray document;
    // An empty error means both imports must succeed.
    QString error;  // what the refusal says; empty: a figure
  } cases[] = {
      {"scaled past any size", svg("<g transform='scale(1e308)'>" + square + "</g>"), degenerate},
      {"a page past any size",
       "<svg xmlns='http://www.w3.org/2000/svg' width='1e308' height='1e308'>" + square + "</svg>",
       degenerate},
      {"a view box past any size", svg(square, "0 0 1e308 1e308"), degenerate},
      {"shrunk onto one spot", svg("<g transform='scale(1e-300)'>" + square + "</g>"), degenerate},
      {"a line of no length", svg("<polyline points='300,300 300,300' stroke='black'/>"), degenerate},
      {"a huge page with a view box",
       "<svg xmlns='http://www.w3.org/2000/svg' width='1e308' height='1e308' viewBox='0 0 1000 1000'>" +
           square + "</svg>",
       {}},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("drawing.svg"));
  // Both imports are given readDrawing as their SVG reader, so each case goes through the same
  // reading as the tests above.
  shapes::ImportOptions options;
  options.readSvg = [](const QByteArray& document) { return readDrawing(document); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is reopened with Truncate for every case, so a shorter document leaves no bytes of
    // the one before.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.document);
    file.close();
    // Both ways in must agree: reading a file as a figure and taking it as a drawing to add.
    const shapes::ImportedFigure figure = shapes::importFigure(path, options);
    const shapes::ImportedDrawing added = shapes::importDrawing(path, options);
    EXPECT_EQ(figure.ok, c.error.isEmpty());
    EXPECT_EQ(added.ok, c.error.isEmpty());
    // A case with no expected error has nothing more to check once both imports succeed.
    if (c.error.isEmpty()) continue;
    EXPECT_TRUE(figure.error.contains(c.error)) << figure.error.toStdString();
    EXPECT_TRUE(added.error.contains(c.error)) << added.error.toStdString();
  }
}

}  // namespace
