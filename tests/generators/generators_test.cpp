// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "generators/generators.h"

using namespace laserpic;
using generators::FigureParams;

namespace {

// Plain X/Y pair, so a check can read one point of the model's two parallel coordinate arrays as a
// unit; pointAt copies index i from both PicX and PicY.
struct Point {
  int x, y;
};

Point pointAt(const model::FigureModel& m, int i) { return {m.PicX[i], m.PicY[i]}; }

// Sets all 256 X and Y bytes to one value, so later checks can tell points a generator wrote from
// points it left alone.
void fillFigure(model::FigureModel& m, std::uint8_t v) {
  m.PicX.fill(v);
  m.PicY.fill(v);
}

// Defaults shared by most figure tests; with both sizes at 200 the Sinus rows below swing 100
// either side of the centre byte, and tests overwrite Mode or Option where the vertex count or Y
// frequency matters.
FigureParams circleParams(std::uint8_t sx = 200, std::uint8_t sy = 200) {
  FigureParams p;
  p.SizeX = sx;
  p.SizeY = sy;
  p.Option = 1;
  p.Mode = 1;
  return p;
}

}  // namespace

// ---- Sinus and the offset mapping ----

TEST(Sinus, OffsetMappingPutsZeroAndMinusOneOnCentre) {
  // By the table, offsets of zero and up map to 127 + offset (100 -> 227) and negative offsets to
  // 128 + offset (-100 -> 28), so both 0 and -1 land on 127 and the range stays symmetric.
  const struct {
    int offset, byte;
  } rows[] = {{0, 127}, {-1, 127}, {1, 128}, {-2, 126}, {100, 227}, {-100, 28}, {125, 252}, {-125, 3}};
  for (const auto& r : rows) EXPECT_EQ(generators::OffsetToByte(r.offset), r.byte) << "offset " << r.offset;
}

TEST(Sinus, KnownAngles) {
  // Where the exact value is whole (cos 90, sin 180) either neighbouring byte is
  // acceptable, hence a range per axis.
  const struct {
    // Each row gives the angle and the X and Y sizes, then inclusive bounds for the expected X and
    // Y bytes. Half a size is the swing: 200 swings 100 and 250 swings 125, so 90 degrees at X
    // size 250 gives 252. An angle of 450 or -90 lands where 90 or 270 does.
    int angle, sx, sy, xLo, xHi, yLo, yHi;
  } rows[] = {
      {0, 200, 200, 127, 127, 227, 227}, {90, 200, 200, 227, 227, 127, 128},
      {270, 200, 200, 28, 28, 127, 128}, {180, 200, 200, 127, 128, 28, 28},
      {-90, 200, 200, 28, 28, 127, 128}, {450, 200, 200, 227, 227, 127, 128},
      {90, 250, 20, 252, 252, 127, 128}, {0, 20, 250, 127, 127, 252, 252},
      {1, 200, 200, 129, 129, 227, 227},  // sin 1 deg * 100 = 1.745 -> ceiling 2
      {181, 200, 200, 127, 127, 29, 29},  // -1.745 -> -1 -> 127; -99.98 -> -99 -> 29
  };
  for (const auto& r : rows) {
    const auto pt = generators::Sinus(r.angle, r.sx, r.sy);
    EXPECT_GE(pt.SinCoord, r.xLo) << "angle " << r.angle;
    EXPECT_LE(pt.SinCoord, r.xHi) << "angle " << r.angle;
    EXPECT_GE(pt.CosCoord, r.yLo) << "angle " << r.angle;
    EXPECT_LE(pt.CosCoord, r.yHi) << "angle " << r.angle;
  }
}

// ---- Circle ----

TEST(Circle, FullModeAtSize200) {
  model::FigureModel m;
  // A full circle with Mode 1 and both sizes 200 spans 28..227 in X, and only 29 at the bottom in
  // Y.
  generators::GreateCucle(m, circleParams());
  EXPECT_EQ(pointAt(m, 0).x, 133);
  EXPECT_EQ(pointAt(m, 0).y, 227);
  EXPECT_EQ(pointAt(m, 58).x, 227);
  EXPECT_EQ(pointAt(m, 58).y, 127);
  const auto [xMin, xMax] = std::minmax_element(m.PicX.begin(), m.PicX.end());
  const auto [yMin, yMax] = std::minmax_element(m.PicY.begin(), m.PicY.end());
  EXPECT_EQ(*xMin, 28);
  EXPECT_EQ(*xMax, 227);
  EXPECT_EQ(*yMin, 29);  // the Y angle never reaches 180 exactly
  EXPECT_EQ(*yMax, 227);
  // Points 239 to 255 repeat point 239, and point 238 differs from it, so the traced circle ends
  // at 239 and the rest of the buffer holds its last point.
  for (int i = 239; i < 256; ++i) {
    EXPECT_EQ(m.PicX[i], m.PicX[239]) << i;
    EXPECT_EQ(m.PicY[i], m.PicY[239]) << i;
  }
  EXPECT_NE(m.PicX[238], m.PicX[239]);
}

TEST(Circle, XRangeFollowsXSizeOnly) {
  // Each row is an X size with the X minimum and maximum it should produce: 250 swings 125
  // (3..252), 200 swings 100 (28..227), and 20 swings 10 (118..137).
  const struct { int sx, xMin, xMax; } rows[] = {{250, 3, 252}, {200, 28, 227}, {20, 118, 137}};
  for (const auto& r : rows) {
    model::FigureModel m;
    generators::GreateCucle(m, circleParams(r.sx, 200));
    const auto [lo, hi] = std::minmax_element(m.PicX.begin(), m.PicX.end());
    EXPECT_EQ(*lo, r.xMin) << "size " << r.sx;
    EXPECT_EQ(*hi, r.xMax) << "size " << r.sx;

    // A different Y size leaves every X alone.
    model::FigureModel other;
    // Same X size with Y size 40 instead of 200: the X array must match exactly while the Y array
    // changes, so each axis reads only its own size.
    generators::GreateCucle(other, circleParams(r.sx, 40));
    EXPECT_EQ(other.PicX, m.PicX) << "size " << r.sx;
    EXPECT_NE(other.PicY, m.PicY) << "size " << r.sx;
  }
}

TEST(Circle, HalfModeWritesAnArcOfTheFirst128PointsOnly) {
  model::FigureModel m;
  // Prefilled with 9 so any point past 127 that the half mode touched would show up.
  fillFigure(m, 9);
  FigureParams p = circleParams();
  p.Half128 = true;
  generators::GreateCucle(m, p);
  // Per the expectations below, point 0 is the circle at angle 2 and point 127 at angle 129, one
  // degree per point.
  const auto first = generators::Sinus(2, 200, 200);
  const auto last = generators::Sinus(129, 200, 200);
  EXPECT_EQ(m.PicX[0], first.SinCoord);
  EXPECT_EQ(m.PicY[0], first.CosCoord);
  EXPECT_EQ(m.PicX[127], last.SinCoord);
  EXPECT_EQ(m.PicY[127], last.CosCoord);
  for (int i = 128; i < 256; ++i) ASSERT_EQ(pointAt(m, i).x, 9) << i;
}

TEST(Circle, ModeRaisesTheYFrequency) {
  // With mode M the Y runs through 2M - 1 turns: count its top crossings.
  for (int mode : {1, 2, 3}) {
    model::FigureModel m;
    FigureParams p = circleParams();
    p.Mode = mode;
    generators::GreateCucle(m, p);
    int crossings = 0;
    // Counts changes of side about 127 over the traced points 0..238. Each Y turn crosses twice,
    // so mode 2 (three turns) expects 6; the tolerance of 1 covers a start or end that sits on the
    // line.
    for (int i = 1; i < 239; ++i) crossings += (m.PicY[i - 1] >= 127) != (m.PicY[i] >= 127) ? 1 : 0;
    EXPECT_NEAR(crossings, 2 * (2 * mode - 1), 1) << "mode " << mode;
  }
}

// ---- Fixed figures ----

TEST(FixedFigures, ListedPoints) {
  using Build = std::function<void(model::FigureModel&)>;
  // Each generator is wrapped as a std::function taking only the model, so the fixed-size line
  // builders with their extra argument fit the same row type; rows hold pointers to these named
  // objects.
  const Build frame = generators::GreateBegin;
  const Build star = generators::GreateStars;
  const Build centre = generators::GreatePoints;
  const Build line200 = [](model::FigureModel& m) { generators::GreateLines(m, 200); };
  const Build lineAt20 = [](model::FigureModel& m) { generators::GreateLines(m, 20); };
  const Build vert20 = [](model::FigureModel& m) { generators::GreateLinesV(m, 20); };
  const Build vert200 = [](model::FigureModel& m) { generators::GreateLinesV(m, 200); };
  // Each row names a figure, points at its builder, and gives one index with the X and Y expected
  // there. The line rows show GreateLines sweeping X with index at fixed Y, and GreateLinesV
  // sweeping Y with index at fixed X.
  const struct {
    const char* name;
    const Build* build;
    int index, x, y;
  } rows[] = {
      {"frame", &frame, 0, 2, 250},        {"frame", &frame, 1, 2, 246},
      {"frame", &frame, 62, 2, 2},         {"frame", &frame, 63, 2, 2},
      {"frame", &frame, 64, 2, 2},         {"frame", &frame, 126, 250, 2},
      {"frame", &frame, 127, 250, 2},      {"frame", &frame, 128, 254, 2},
      {"frame", &frame, 191, 254, 254},    {"frame", &frame, 192, 250, 254},
      {"frame", &frame, 254, 2, 254},      {"frame", &frame, 255, 2, 254},
      {"star", &star, 0, 32, 127},         {"star", &star, 1, 34, 126},
      {"star", &star, 31, 94, 96},         {"star", &star, 32, 95, 94},
      {"star", &star, 63, 126, 32},        {"star", &star, 64, 127, 34},
      {"star", &star, 96, 160, 97},        {"star", &star, 127, 222, 128},
      {"star", &star, 128, 220, 129},      {"star", &star, 159, 158, 160},
      {"star", &star, 191, 126, 224},      {"star", &star, 192, 125, 222},
      {"star", &star, 222, 95, 162},       {"star", &star, 223, 93, 161},
      {"star", &star, 254, 31, 130},       {"star", &star, 255, 32, 127},
      {"centre", &centre, 0, 127, 127},    {"centre", &centre, 255, 127, 127},
      {"line 200", &line200, 0, 0, 200},   {"line 200", &line200, 255, 255, 200},
      {"line 200", &line200, 77, 77, 200}, {"line 20", &lineAt20, 128, 128, 20},
      {"vert 20", &vert20, 0, 20, 0},      {"vert 20", &vert20, 255, 20, 255},
      {"vert 200", &vert200, 99, 200, 99},
  };
  for (const auto& r : rows) {
    model::FigureModel m;
    (*r.build)(m);
    EXPECT_EQ(pointAt(m, r.index).x, r.x) << r.name << " point " << r.index;
    EXPECT_EQ(pointAt(m, r.index).y, r.y) << r.name << " point " << r.index;
  }
}

TEST(FixedFigures, EveryPointIsOverwritten) {
  using Build = std::function<void(model::FigureModel&)>;
  const Build builds[] = {generators::GreateBegin, generators::GreateStars, generators::GreatePoints,
                          [](model::FigureModel& m) { generators::GreateLines(m, 200); },
                          [](model::FigureModel& m) { generators::GreateLinesV(m, 20); }};
  for (const Build& build : builds) {
    model::FigureModel a;
    model::FigureModel b;
    // Two models start from different fills (0 and 0xAA); identical results afterwards show that
    // no point of the figure depends on what the buffer held before.
    fillFigure(a, 0);
    fillFigure(b, 0xAA);
    build(a);
    build(b);
    EXPECT_EQ(a.PicX, b.PicX);
    EXPECT_EQ(a.PicY, b.PicY);
  }
}

// ---- Polygon ----

TEST(Polygon, BrezenLineStepsByTheTruncatedQuotient) {
  model::FigureModel m;
  fillFigure(m, 0);
  // From (127, 227) to (227, 127) over points 0..16, the step is 100 / 16 = 6.25 truncated to 6,
  // so point 16 sits at (223, 131), short of the end. A normal line returns false.
  EXPECT_FALSE(generators::BrezenLine(m, 127, 227, 227, 127, 0, 16));
  for (int i = 0; i <= 16; ++i) {
    EXPECT_EQ(m.PicX[i], 127 + 6 * i) << i;
    EXPECT_EQ(m.PicY[i], 227 - 6 * i) << i;
  }
  EXPECT_EQ(m.PicX[17], 0);  // nothing past Finish
}

TEST(Polygon, BrezenLineWithStartNotBelowFinishWritesOnlyStart) {
  for (int finish : {10, 9}) {
    model::FigureModel m;
    fillFigure(m, 0);
    // Start index 10 with finish 10 or 9: the call returns true and writes only the start point,
    // leaving its neighbours at the fill value.
    EXPECT_TRUE(generators::BrezenLine(m, 50, 60, 200, 10, 10, static_cast<std::uint8_t>(finish)));
    EXPECT_EQ(pointAt(m, 10).x, 50);
    EXPECT_EQ(pointAt(m, 10).y, 60);
    EXPECT_EQ(m.PicX[9], 0);
    EXPECT_EQ(m.PicX[11], 0);
  }
}

TEST(Polygon, DiamondPassesThroughItsVertices) {
  model::FigureModel m;
  FigureParams p = circleParams();
  p.Mode = 4;
  // Mode 4 gives four vertices and 64 / 4 = 16 points per side, so vertices fall on points 0, 16,
  // 32 and 48. The call returns false and sets CornerFlag to 1.
  EXPECT_FALSE(generators::GreateCorner(m, p));
  EXPECT_EQ(m.State.CornerFlag, 1);
  // (127, 227), (227, ~127), (~127, 28), (28, ~127), then the closing copy.
  const struct {
    int index, xLo, xHi, yLo, yHi;
  } vertices[] = {
      {0, 127, 127, 227, 227}, {16, 227, 227, 127, 128}, {32, 127, 128, 28, 28}, {48, 28, 28, 127, 128}};
  for (const auto& v : vertices) {
    EXPECT_GE(m.PicX[v.index], v.xLo) << v.index;
    EXPECT_LE(m.PicX[v.index], v.xHi) << v.index;
    EXPECT_GE(m.PicY[v.index], v.yLo) << v.index;
    EXPECT_LE(m.PicY[v.index], v.yHi) << v.index;
  }
  EXPECT_EQ(m.CornerX[4], m.CornerX[0]);
  EXPECT_EQ(m.CornerY[4], m.CornerY[0]);
  // The last segment ends at 64, near (not on) the closing vertex.
  EXPECT_NEAR(m.PicX[64], 127, 6);
  // Each side advances by a truncated step, as in BrezenLine, so the closing side can stop up to a
  // few bytes short of vertex 0.
  EXPECT_NEAR(m.PicY[64], 227, 6);
}

TEST(Polygon, OneAndTwoVertices) {
  model::FigureModel one;
  FigureParams p = circleParams();
  p.Mode = 1;
  generators::GreateCorner(one, p);
  // A single vertex collapses every one of points 0..64 onto (127, 227).
  for (int i = 0; i <= 64; ++i) ASSERT_EQ(pointAt(one, i).x, 127) << i;
  for (int i = 0; i <= 64; ++i) ASSERT_EQ(pointAt(one, i).y, 227) << i;

  model::FigureModel two;
  p.Mode = 2;
  // Two vertices give two sides of 32 points each: down from Y 227 to 28 at point 32, then back
  // up, with X held within 1 of 127.
  generators::GreateCorner(two, p);
  EXPECT_EQ(pointAt(two, 0).y, 227);
  EXPECT_EQ(pointAt(two, 32).y, 28);
  for (int i = 0; i <= 64; ++i) ASSERT_NEAR(two.PicX[i], 127, 1) << i;
  // Out to the opposite vertex, then back towards vertex 0.
  for (int i = 1; i <= 32; ++i) ASSERT_LT(two.PicY[i], two.PicY[i - 1]) << i;
  // Strictly rising Y from 33 to 64 shows the second side runs back towards vertex 0, not a repeat
  // of the first.
  for (int i = 33; i <= 64; ++i) ASSERT_GT(two.PicY[i], two.PicY[i - 1]) << i;
}

TEST(Polygon, EveryVertexCountFillsTheOutlineAndSharesSegmentEnds) {
  for (int n = 1; n <= 12; ++n) {
    FigureParams p = circleParams(180, 120);
    p.Mode = n;
    p.Option = 31;
    model::FigureModel a;
    model::FigureModel b;
    fillFigure(a, 0);
    fillFigure(b, 0xFF);
    EXPECT_FALSE(generators::GreateCorner(a, p)) << n;
    generators::GreateCorner(b, p);

    // Side length is the truncated 64 / n. For n = 5 that is 12, so the last side ends at 60 and
    // points 61..63 must copy point 60; for n = 7 it is 9 and the outline ends at 63.
    const int s = 64 / n;
    const int last = n * s;
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(a.PicX[k * s], a.CornerX[k]) << n << " vertices, vertex " << k;
      EXPECT_EQ(a.PicY[k * s], a.CornerY[k]) << n << " vertices, vertex " << k;
    }
    // Past the last segment the outline repeats its last point, whatever the
    // figure held before.
    for (int i = last + 1; i < 64; ++i) {
      EXPECT_EQ(pointAt(a, i).x, a.PicX[last]) << n << " vertices, point " << i;
      EXPECT_EQ(pointAt(a, i).y, a.PicY[last]) << n << " vertices, point " << i;
    }
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(a.PicX[i], b.PicX[i]) << n << " vertices, point " << i;
      ASSERT_EQ(a.PicY[i], b.PicY[i]) << n << " vertices, point " << i;
    }
    // After the first 64 points match, folding both models must give equal full buffers, so Made64
    // reads only points 0..63.
    generators::Made64(a);
    generators::Made64(b);
    EXPECT_EQ(a.PicX, b.PicX) << n;
    EXPECT_EQ(a.PicY, b.PicY) << n;
  }
}

// ---- Folding and the second half ----

TEST(Made64, TracesTheOutlineFourTimes) {
  model::FigureModel m;
  for (int k = 0; k < 64; ++k) {
    m.PicX[k] = static_cast<std::uint8_t>(k + 10);
    m.PicY[k] = static_cast<std::uint8_t>(200 - k);
  }
  // Set beforehand so the check below shows Made64 clears it.
  m.State.CornerFlag = 1;
  generators::Made64(m);
  EXPECT_EQ(m.State.CornerFlag, 0);
  for (int k = 0; k < 64; ++k) {
    // Point k reappears at 127 - k, 128 + k and 255 - k: forward, back, forward and back again
    // across the 256 points.
    for (int i : {k, 127 - k, 128 + k, 255 - k}) {
      ASSERT_EQ(m.PicX[i], k + 10) << "point " << i;
      ASSERT_EQ(m.PicY[i], 200 - k) << "point " << i;
    }
  }
}

TEST(MadeHalf, MirrorsTheReturningHalf) {
  const struct {
    const char* name;
    bool half, gor, vert;
    // The expected values are for points 255, 128 and 254, which mirror the first half's points 0,
    // 127 and 1 taken from the returning end.
    int x0, y0, x127, y127, x1;  // points 255, 128 and 254 after the copy
  } rows[] = {
      // First half: point 0 (0, 10), point 1 (200, 30), point 127 (127, 40).
      {"up", false, false, false, 1, 1, 1, 1, 1},
      {"no mirror", true, false, false, 0, 10, 127, 40, 200},
      {"horizontal", true, true, false, 255, 10, 128, 40, 55},
      {"vertical", true, false, true, 0, 245, 127, 215, 200},
      {"both", true, true, true, 255, 245, 128, 215, 55},
  };
  for (const auto& r : rows) {
    model::FigureModel m;
    // Fill 1 marks points MadeHalf did not write; the "up" row, with the half flag off, leaves the
    // second half at 1.
    fillFigure(m, 1);
    m.PicX[0] = 0;
    m.PicY[0] = 10;
    m.PicX[1] = 200;
    m.PicY[1] = 30;
    m.PicX[127] = 127;
    m.PicY[127] = 40;
    // Horizontal mirroring maps X to 255 - X (0 -> 255, 127 -> 128, 200 -> 55) and vertical maps Y
    // to 255 - Y (10 -> 245, 40 -> 215); with neither flag, points are copied in reverse order
    // only.
    generators::MadeHalf(m, r.half, r.gor, r.vert);
    EXPECT_EQ(pointAt(m, 255).x, r.x0) << r.name;
    EXPECT_EQ(pointAt(m, 255).y, r.y0) << r.name;
    EXPECT_EQ(pointAt(m, 128).x, r.x127) << r.name;
    EXPECT_EQ(pointAt(m, 128).y, r.y127) << r.name;
    EXPECT_EQ(pointAt(m, 254).x, r.x1) << r.name;
    EXPECT_EQ(pointAt(m, 0).x, 0) << r.name;  // the first half stays
  }
}

// ---- Dispatch ----

TEST(Dispatch, RunsTheGeneratorOfTheKind) {
  // Sizes 60 and 90, so the rows can show that both line kinds take the X size, 60, as their fixed
  // coordinate.
  FigureParams p = circleParams(60, 90);
  const struct {
    model::Generator kind;
    std::function<void(model::FigureModel&)> expected;
  } rows[] = {
      {model::Generator::Circle, [&](model::FigureModel& m) { generators::GreateCucle(m, p); }},
      {model::Generator::Polygon, [&](model::FigureModel& m) { generators::GreateCorner(m, p); }},
      {model::Generator::LineHorizontal, [](model::FigureModel& m) { generators::GreateLines(m, 60); }},
      {model::Generator::Star, generators::GreateStars},
      {model::Generator::LineVertical, [](model::FigureModel& m) { generators::GreateLinesV(m, 60); }},
      {model::Generator::Centre, generators::GreatePoints},
      {model::Generator::Frame, generators::GreateBegin},
  };
  for (const auto& r : rows) {
    model::FigureModel got;
    model::FigureModel want;
    // Dispatch is chosen only by the kind stored in the model's state, and every listed kind
    // reports Fine.
    got.State.FigureKind = r.kind;
    SCOPED_TRACE(int(r.kind));
    EXPECT_EQ(generators::RunGenerator(got, p), generators::BuildStatus::Fine);
    r.expected(want);
    EXPECT_EQ(got.PicX, want.PicX);
    EXPECT_EQ(got.PicY, want.PicY);
  }

  // A model whose kind was never set keeps its fill of 42, so RunGenerator writes nothing when no
  // listed kind is chosen.
  model::FigureModel none;
  fillFigure(none, 42);
  generators::RunGenerator(none, p);
  EXPECT_EQ(none.PicX[0], 42);
  EXPECT_EQ(none.PicY[255], 42);
}
