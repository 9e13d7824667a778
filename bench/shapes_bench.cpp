// The fitter on the drawings its users bring: one dense curve (a traced or
// exported outline) and many small strokes (text, a traced picture).
#include <benchmark/benchmark.h>

#include "shapes/fitter.h"
#include "shapes/sample_drawings.h"

using namespace laserpic;

namespace {

void BM_FitDenseCurve(benchmark::State& state) {
  const shapes::Drawing d = shapestest::denseCurve(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(shapes::fitDrawing(d, shapes::Placement::Fit));
}
BENCHMARK(BM_FitDenseCurve)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FitManyStrokes(benchmark::State& state) {
  const shapes::Drawing d = shapestest::manyStrokes(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(shapes::fitDrawing(d, shapes::Placement::Fit));
}
BENCHMARK(BM_FitManyStrokes)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_FitTypicalShapes(benchmark::State& state) {
  const shapes::Drawing d = {shapestest::circle({0, 0}, 50, 100), shapestest::square({0, 0}, 10),
                             shapestest::star({0, 0}, 50, 20)};
  for (auto _ : state) benchmark::DoNotOptimize(shapes::fitDrawing(d, shapes::Placement::Fit));
}
BENCHMARK(BM_FitTypicalShapes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
