// The fitter on the drawings its users bring: one dense curve (a traced or
// exported outline), many small strokes (text, a traced picture), many
// separate lines, and a hostile pile of strokes in one corner; and
// whole conversions from file to file, as laserpic-cli convert does them.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>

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

// An SVG of many separate lines, each across the page.
void BM_FitScatteredLines(benchmark::State& state) {
  const shapes::Drawing d = shapestest::scatteredLines(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(shapes::fitDrawing(d, shapes::Placement::Fit));
}
BENCHMARK(BM_FitScatteredLines)->Arg(5000)->Unit(benchmark::kMillisecond);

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

// A small logo: shapes, curves and transforms.
void BM_ConvertSvgToPicture(benchmark::State& state) {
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
  QGuiApplication app(argc, argv);  // the helper is awaited in a local event loop
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
