// SPDX-License-Identifier: GPL-3.0-or-later
// The fitter on the drawings its users bring: one dense curve (a traced or
// exported outline), many small strokes (text, a traced picture), many
// separate lines, and a hostile pile of strokes in one corner; and
// whole conversions from file to file, as laserpic-cli convert does them.
//
// By default a QGuiApplication is alive, as in the editor; with
// --plain-process the program makes a QCoreApplication only, the plain
// process the fitter's figures are compared against (a QGuiApplication must
// not make the fitter slower). The SVG conversion needs the GUI application
// and is skipped there.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "decoder/decoder_client.h"
#include "shapes/figure_files.h"
#include "shapes/fitter.h"
#include "shapes/ilda_fixtures.h"
#include "shapes/sample_drawings.h"

using namespace laserpic;

namespace {

void BM_FitDenseCurve(benchmark::State& state) {
  const shapes::Drawing d = shapestest::denseCurve(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(shapes::fitDrawing(d, shapes::Placement::Fit));
}
BENCHMARK(BM_FitDenseCurve)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FitManyStrokes(benchmark::State& state) {
  const shapes::Drawing d = shapestest::manyStrokes(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(shapes::fitDrawing(d, shapes::Placement::Fit));
}
BENCHMARK(BM_FitManyStrokes)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// An SVG of many separate lines, each across the page. Without the time
// bound, so that the growth from 10,000 lines to a million shows
// (bench/fit_speed.sh prints the ratio per tenfold); a fit that fails is
// reported, not timed.
void BM_FitScatteredLines(benchmark::State& state) {
  const shapes::Drawing d = shapestest::scatteredLines(static_cast<int>(state.range(0)));
  shapes::FitOptions unbounded;
  unbounded.timeLimitMs = 0;
  for (auto _ : state) {
    const shapes::FitResult r = shapes::fitDrawing(d, shapes::Placement::Fit, unbounded);
    if (!r.ok) {
      state.SkipWithError(r.error.toStdString().c_str());
      return;
    }
  }
}
BENCHMARK(BM_FitScatteredLines)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Tiny strokes piled into one corner and one stroke far away: nearly every
// stroke shares one spot once placed, which defeats a search by position.
void BM_FitCornerCluster(benchmark::State& state) {
  const shapes::Drawing d = shapestest::cornerCluster(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(shapes::fitDrawing(d, shapes::Placement::Fit));
}
BENCHMARK(BM_FitCornerCluster)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_FitTypicalShapes(benchmark::State& state) {
  const shapes::Drawing d = {shapestest::circle({0, 0}, 50, 100), shapestest::square({0, 0}, 10),
                             shapestest::star({0, 0}, 50, 20)};
  for (auto _ : state) benchmark::DoNotOptimize(shapes::fitDrawing(d, shapes::Placement::Fit));
}
BENCHMARK(BM_FitTypicalShapes)->Unit(benchmark::kMicrosecond);

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
  return path;
}

// SVG is read as the programs read it: in the helper, whose start is part of
// what a conversion costs.
shapes::ImportOptions helperImport() {
  shapes::ImportOptions options;
  options.readSvg = [](const QByteArray& document) {
    decoder::DecoderOptions helper;
    helper.program = QStringLiteral(LASERPIC_DECODER_PATH);
    return decoder::svgDrawing(document, helper);
  };
  return options;
}

void convert(benchmark::State& state, const QString& input, const QString& output) {
  const shapes::ImportOptions options = helperImport();
  for (auto _ : state) {
    const shapes::ImportedFigure f = shapes::importFigure(input, options);
    if (!f.ok) {
      state.SkipWithError(f.error.toStdString().c_str());
      return;
    }
    if (!shapes::exportFigure(output, f.x, f.y, QStringLiteral("bench")).ok) {
      state.SkipWithError("export failed");
      return;
    }
  }
}

// A frame of a show: 2,000 points in a dozen blanked runs, through the fitter.
void BM_ConvertIldaToPicture(benchmark::State& state) {
  QTemporaryDir dir;
  std::vector<shapestest::IldaPoint> points;
  for (int i = 0; i < 2000; ++i) {
    const double a = 2 * M_PI * i / 2000;
    points.push_back({int(20000 * std::cos(a)), int(20000 * std::sin(7 * a)), i % 170 == 0});
  }
  const QString input = writeFile(dir, "show.ild", shapestest::ildaFrame(5, points) + shapestest::ildaEnd());
  convert(state, input, dir.filePath("show.fgr"));
}
BENCHMARK(BM_ConvertIldaToPicture)->Unit(benchmark::kMillisecond);

// The last of 20,000 frames of four points each, the worst case for a
// reader that takes a file a section at a time: from the file, as the
// programs read it, and from bytes already in memory, as a mapping gave them.
QByteArray smallFrames() {
  QByteArray file;
  const std::vector<shapestest::IldaPoint> square = {
      shapestest::fieldPoint(10, 10), shapestest::fieldPoint(90, 10), shapestest::fieldPoint(90, 90),
      shapestest::fieldPoint(10, 90)};
  for (int i = 0; i < 20000; ++i) file += shapestest::ildaFrame(5, square);
  return file + shapestest::ildaEnd();
}

void BM_ReadLastOfManyIldaFramesFromFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString input = writeFile(dir, "many.ild", smallFrames());
  shapes::ImportOptions last;
  last.ildaFrame = 20000;
  for (auto _ : state) benchmark::DoNotOptimize(shapes::importFigure(input, last));
}
BENCHMARK(BM_ReadLastOfManyIldaFramesFromFile)->Unit(benchmark::kMillisecond);

void BM_ReadLastOfManyIldaFramesFromMemory(benchmark::State& state) {
  const QByteArray bytes = smallFrames();
  for (auto _ : state) {
    const shapes::ilda::FrameResult frame = shapes::ilda::readFrame(bytes, 20000);
    benchmark::DoNotOptimize(shapes::fitDrawing(frame.drawing, shapes::Placement::Keep));
  }
}
BENCHMARK(BM_ReadLastOfManyIldaFramesFromMemory)->Unit(benchmark::kMillisecond);

// A small logo: shapes, curves and transforms.
void BM_ConvertSvgToPicture(benchmark::State& state) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    state.SkipWithError("needs a QGuiApplication");
    return;
  }
  QTemporaryDir dir;
  QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 200'>";
  for (int i = 0; i < 20; ++i)
    svg += "<g transform='rotate(" + QByteArray::number(i * 18) +
           " 100 100)'>"
           "<path d='M100,20 C140,20 160,60 100,90' fill='none' stroke='black'/>"
           "<circle cx='100' cy='40' r='6'/></g>";
  svg += "<rect x='10' y='10' width='180' height='180' fill='none' stroke='black'/></svg>";
  const QString input = writeFile(dir, "logo.svg", svg);
  convert(state, input, dir.filePath("logo.fgr"));
}
BENCHMARK(BM_ConvertSvgToPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  bool plain = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plain-process") != 0) continue;
    plain = true;
    std::copy(argv + i + 1, argv + argc + 1, argv + i);
    --argc;
    break;
  }
  // The helper is awaited in a local event loop; the default run has a
  // QGuiApplication, as the programs that fit drawings do.
  std::unique_ptr<QCoreApplication> app;
  if (plain)
    app = std::make_unique<QCoreApplication>(argc, argv);
  else
    app = std::make_unique<QGuiApplication>(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
