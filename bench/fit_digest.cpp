// SPDX-License-Identifier: GPL-3.0-or-later
// Prints one line per drawing of a fixed corpus: its name and a digest of
// everything the fitter gives for it (the 256 points, the walk, the step
// figures, the warning or the error, the strokes left out), and the same for
// the even spreading of a few closed paths. Two builds of the fitter that
// print the same lines give the same figures to the last bit; `diff` the
// outputs before and after a change that must not change results.
//
// Corpus: the drawings of tests/shapes (sample_drawings.h and the odd
// drawings of the fitter's test), every SVG icon of the Adwaita theme (read
// in-process, as the tests read SVG), a few words in Hershey faces and in
// DejaVu Sans, and spreadEvenly over figures of those. Usage:
//   fit_digest [ICON_FOLDER]   (default /usr/share/icons/Adwaita)
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shapes/fitter.h"
#include "shapes/outline_text.h"
#include "shapes/sample_drawings.h"
#include "shapes/svg.h"
#include "shapes/text.h"

using namespace laserpic;
using namespace laserpic::shapestest;
using shapes::Drawing;
using shapes::Placement;

namespace {

// FNV-1a over raw bytes: doubles are hashed bit for bit.
class Digest {
 public:
  // Each byte is XORed into the hash, which is then multiplied by the 64-bit FNV prime; the
  // unsigned product wraps modulo 2^64. The result depends on byte order as well as content, so
  // callers must add fields in a fixed order for two runs to compare.
  void add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) mHash = (mHash ^ bytes[i]) * 1099511628211ull;
  }
  // Hashes the eight bytes of the double as stored, so 0.0 and -0.0 give different digests, as do
  // NaNs with different bits; two builds agree only if their results agree to the last bit.
  void add(double v) { add(&v, sizeof v); }
  // The comma operator runs both adds in turn: x first, then y.
  void add(const QPointF& p) { add(p.x()), add(p.y()); }
  // Hashes the UTF-16 code units of the string, two bytes per QChar.
  void add(const QString& s) { add(s.constData(), size_t(s.size()) * sizeof(QChar)); }
  std::uint64_t value() const { return mHash; }

 private:
  // The FNV-1a 64-bit offset basis; a digest that is given no bytes keeps this value.
  std::uint64_t mHash = 14695981039346656037ull;
};

// Counts the fit and spread lines printed; main reports it on stderr. Lines for refused texts and
// for unreadable or refused icons are not counted.
int gLines = 0;

// Prints one line per drawing and placement. The fit is run without a time limit so that the same
// build always prints the same line.
void printFit(const std::string& name, const Drawing& drawing, Placement placement) {
  shapes::FitOptions unbounded;
  unbounded.timeLimitMs = 0;  // a busy machine must not change the answer
  const shapes::FitResult r = shapes::fitDrawing(drawing, placement, unbounded);
  // Two separate digests, so a diff shows whether the points, the walk, or both changed.
  Digest points, walk;
  // x is hashed in full before y, so swapping the two arrays changes the digest.
  points.add(r.x.data(), r.x.size());
  points.add(r.y.data(), r.y.size());
  for (const QPointF& p : r.walk) walk.add(p);
  // The step figures are folded into the walk digest after the walk's points.
  walk.add(r.walkLength), walk.add(r.longestStep), walk.add(r.meanStep);
  std::printf("%s %s points %016llx walk %016llx size %zu dropped %d warning \"%s\" error \"%s\"\n",
              name.c_str(), placement == Placement::Fit ? "fit" : "keep",
              static_cast<unsigned long long>(points.value()), static_cast<unsigned long long>(walk.value()),
              r.walk.size(), r.droppedStrokes, r.warning.toStdString().c_str(),
              r.error.toStdString().c_str());
  // Only lines that carry a digest are counted.
  ++gLines;
}

// Hashes the points spreadEvenly returns, in order; the size printed beside the digest shows a
// change in count even where digests happen to match.
void printSpread(const std::string& name, const std::vector<QPointF>& path) {
  const std::vector<QPointF> spread = shapes::spreadEvenly(path);
  Digest d;
  for (const QPointF& p : spread) d.add(p);
  std::printf("%s even %016llx size %zu\n", name.c_str(), static_cast<unsigned long long>(d.value()),
              spread.size());
  ++gLines;
}

// Fits with the default options, not the unbounded ones printFit uses, then zips the parallel x
// and y arrays into kPointCount points to feed spreadEvenly.
std::vector<QPointF> figurePath(const Drawing& drawing) {
  const shapes::FitResult r = shapes::fitDrawing(drawing, Placement::Fit);
  std::vector<QPointF> path;
  for (int i = 0; i < model::kPointCount; ++i) path.push_back(QPointF(r.x[size_t(i)], r.y[size_t(i)]));
  return path;
}

void sampleDrawings() {
  const double nan = std::nan("");
  const double side = 100;
  // A line from 0 to 1000 on y = 0 and 40 circles of radius 10 centred on y = 30 at x = 0, 25,
  // ..., 975; neighbours leave 5 units between them and none touches the line.
  Drawing circles{polygon({{0, 0}, {1000, 0}}, false)};
  for (int i = 0; i < 40; ++i) circles.push_back(circle(QPointF(25.0 * i, 30), 10, 24));
  // One circle of radius 400 around (500, 500) and 200 specks of radius 1.5 on a 20 by 10 grid: x
  // from 100 to 860 in steps of 40, y from 100 to 820 in steps of 80.
  Drawing specks{circle(QPointF(500, 500), 400, 200)};
  for (int i = 0; i < 200; ++i)
    specks.push_back(circle(QPointF(100 + 40 * (i % 20), 100 + 80 * (i / 20)), 1.5, 8));
  shapes::Stroke zigzag;
  // 301 points stepping 0.8 in x, from 0 to 240, while y alternates between 100 and 102.
  for (int i = 0; i <= 300; ++i) zigzag.points.push_back(QPointF(i * 0.8, i % 2 == 0 ? 100 : 102));
  shapes::Stroke scribble;
  // A fixed seed and a linear congruential step, wrapping modulo 2^32, give the same 65,535 points
  // on every run. Dropping the low 8 bits avoids their short period; modulo 25600 and divided by
  // 100, each coordinate lies in 0 to 255.99 in steps of 0.01.
  unsigned scribbleSeed = 12345;
  for (int i = 0; i < 65535; ++i) {
    double v[2];
    for (double& c : v) {
      scribbleSeed = scribbleSeed * 1103515245u + 12345u;
      c = double((scribbleSeed >> 8) % 25600) / 100.0;
    }
    scribble.points.push_back(QPointF(v[0], v[1]));
  }
  // The last cases hold degenerate input: no strokes, empty strokes, NaN coordinates, and spans
  // near the largest double.
  const struct {
    const char* name;
    Drawing drawing;
  } cases[] = {
      {"circle", {circle({0, 0}, 50, 100)}},
      {"square", {square({0, 0}, 10)}},
      {"two-squares", {square({0, 0}, 10), square({30, 5}, 10)}},
      {"touching-squares", {square({0, 0}, 10), square({20, 0}, 10)}},
      {"star", {star({0, 0}, 50, 20)}},
      {"letter-A", letterA()},
      {"dense-curve-300", denseCurve(300)},
      {"dense-curve-5000", denseCurve(5000)},
      {"many-strokes-500", manyStrokes(500)},
      {"circle-grid-12", circleGrid(12)},
      {"circle-grid-30", circleGrid(30)},
      {"scattered-lines-200", scatteredLines(200)},
      {"scattered-lines-20000", scatteredLines(20000)},
      {"corner-cluster-20000", cornerCluster(20000)},
      {"square-of-four-strokes",
       {polygon({{0, 0}, {side, 0.3}}, false), polygon({{side, 0}, {side, side}}, false),
        polygon({{side + 0.2, side}, {0, side}}, false), polygon({{0, side - 0.4}, {0, 0.2}}, false)}},
      {"two-parallel-lines", {polygon({{0, 0}, {side, 0}}, false), polygon({{0, 20}, {side, 20}}, false)}},
      {"line-drawn-twice", {polygon({{0, 0}, {side, 0}}, false), polygon({{0, 0.3}, {side, 0.3}}, false)}},
      {"foot-touching-stem",
       {polygon({{0, 0}, {0, side}}, false), polygon({{0.6, side}, {side / 2, side}}, false)}},
      {"circles-on-a-line", circles},
      {"specks-round-a-circle", specks},
      {"zigzag", {zigzag}},
      {"line-out-and-back", {polygon({{0, 100}, {251, 100}}, false)}},
      {"scribble", {scribble}},
      {"square-beyond-field", {square({-50, 200}, 100)}},
      {"one-spot", {polygon({{3, 4}}, false)}},
      {"tall-line", {polygon({{0, 0}, {0, 100}}, false)}},
      {"nothing", {}},
      {"empty-strokes", {shapes::Stroke{}, shapes::Stroke{}}},
      {"not-numbers", {polygon({{nan, 1}, {2, nan}})}},
      {"too-wide", {polygon({{-1e308, 0}, {1e308, 9}}, false)}},
      {"too-high", {polygon({{0, 1e308}, {5, -1e308}}, false)}},
      {"far-beyond", {polygon({{0, 0}, {0, -2e6}}, false)}},
      {"huge-measurable", {polygon({{0, -1e300}, {0, 1e300}}, false)}},
  };
  // Each case prints two lines, Fit before Keep; the order is part of what diff compares.
  for (const auto& c : cases)
    for (const Placement placement : {Placement::Fit, Placement::Keep})
      printFit(c.name, c.drawing, placement);
  // The seed is fixed, and the 150 rounds print Keep before Fit, so the output lines up from build
  // to build.
  unsigned seed = 2024;
  for (int round = 0; round < 150; ++round) {
    const Drawing d = oddDrawing(seed);
    for (const Placement placement : {Placement::Keep, Placement::Fit})
      printFit("odd-" + std::to_string(round), d, placement);
  }
}

// Five fonts times five words gives 25 tries. Each try prints a refused line, or a Fit line
// followed by a Keep line for the placed text when placing succeeds.
void texts() {
  const char* words[] = {"LASER", "Лазерная фигура", "Hello, world!", "Съешь же ещё этих мягких булок",
                         "0123456789"};
  const char* fonts[] = {"hershey:rowmans", "hershey:futural", "hershey:scripts", "hershey:timesrb",
                         "DejaVu Sans"};
  for (const char* font : fonts)
    for (const char* word : words) {
      const shapes::TextDrawing t = shapes::textDrawing(QString::fromUtf8(word), QString::fromUtf8(font));
      const std::string name = std::string("text[") + font + "][" + word + "]";
      if (!t.ok) {
        std::printf("%s refused \"%s\"\n", name.c_str(), t.error.toStdString().c_str());
        continue;
      }
      printFit(name, t.drawing, Placement::Fit);
      const shapes::PlacedText placed =
          shapes::placeText(QString::fromUtf8(word), QString::fromUtf8(font), {40, QPointF(120, 100)});
      // The placed drawing is fitted with Keep, so the position placeText chose is part of what
      // the digest covers.
      if (placed.ok) printFit(name + "-placed", placed.drawing, Placement::Keep);
    }
}

// The files are gathered recursively and sorted so that the order of the lines does not depend on
// the order the directory listing returns.
void icons(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  std::sort(files.begin(), files.end());
  for (const QString& path : files) {
    QFile f(path);
    // The name drops the folder prefix, so the same icon set read from two folders prints the same
    // names.
    const std::string name = "svg:" + path.mid(folder.size()).toStdString();
    if (!f.open(QIODevice::ReadOnly)) {
      std::printf("%s unreadable\n", name.c_str());
      continue;
    }
    const shapes::svg::DrawingResult read = shapes::svg::readDrawing(f.readAll());
    if (!read.ok) {
      std::printf("%s refused \"%s\"\n", name.c_str(), read.error.toStdString().c_str());
      continue;
    }
    printFit(name, read.drawing, Placement::Fit);
  }
}

void evenSpreading() {
  // Edge cases first: no points, one spot given twice, and a single segment.
  printSpread("even-empty", {});
  printSpread("even-one-spot", {QPointF(10, 10), QPointF(10, 10)});
  printSpread("even-two-points", {QPointF(10, 10), QPointF(200, 50)});
  printSpread("even-square", square({20, 20}, 200).points);
  printSpread("even-star", star({127, 127}, 120, 40).points);
  printSpread("even-circle", circle({127, 127}, 100, 256).points);
  // These paths come from the fitter, so a change in fitting also shows up in these lines.
  printSpread("even-letter-A", figurePath(letterA()));
  printSpread("even-circle-grid", figurePath(circleGrid(5)));
  printSpread("even-dense-curve", figurePath(denseCurve(700)));
  printSpread(
      "even-text",
      figurePath(shapes::textDrawing(QStringLiteral("Лазер"), QStringLiteral("hershey:rowmans")).drawing));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // the SVG renderer and outline fonts need one
  shapes::useOutlineFontsInProcess();
  // The first argument, if there is one, replaces the default icon folder.
  const QString folder =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/icons/Adwaita");
  sampleDrawings();
  texts();
  evenSpreading();
  icons(folder);
  // The count goes to stderr, which leaves stdout holding only the lines to diff.
  std::fprintf(stderr, "fit_digest: %d lines\n", gLines);
  return 0;
}
