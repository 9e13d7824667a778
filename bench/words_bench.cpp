// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures from words and from pictures: a line of text to a figure, a logo
// traced to a figure, and the peak memory of tracing the largest picture
// the tracer takes without scaling.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "decoder/decoder_raster.h"
#include "shapes/fitter.h"
#include "shapes/outline_text.h"
#include "shapes/sample_pictures.h"
#include "shapes/text.h"
#include "shapes/trace.h"

using namespace laserpic;

namespace {

const QString kTwentyCharacters = QStringLiteral("Лазерное шоу 2024 г.");

void BM_TextToFigure(benchmark::State& state, const QString& font) {
  for (auto _ : state) {
    const shapes::TextFigure f = shapes::textFigure(kTwentyCharacters, font);
    if (!f.ok) {
      state.SkipWithError(f.error.toStdString().c_str());
      break;
    }
    benchmark::DoNotOptimize(f.fit.x.data());
  }
}
BENCHMARK_CAPTURE(BM_TextToFigure, hershey, shapes::kDefaultTextFont)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextToFigure, outline, QStringLiteral("DejaVu Sans"))->Unit(benchmark::kMillisecond);

// The outline font as laserpic-cli lays it out: in the decoder helper, its
// start included.
void BM_OutlineTextThroughHelper(benchmark::State& state) {
  decoder::DecoderOptions options;
  options.program = QStringLiteral(LASERPIC_DECODER_PATH);
  const shapes::OutlineTextLayout inProcess =
      shapes::setOutlineTextLayout([&options](const QString& text, const QString& family) {
        return decoder::outlineTextDrawing(text, family, options);
      });
  BM_TextToFigure(state, QStringLiteral("DejaVu Sans"));
  shapes::setOutlineTextLayout(inProcess);
}
BENCHMARK(BM_OutlineTextThroughHelper)->Unit(benchmark::kMillisecond);

// Tracing alone, and tracing with the fit: what the user waits for.
void BM_TraceLogo(benchmark::State& state) {
  const QImage logo = shapestest::logoPicture(static_cast<int>(state.range(0)));
  const bool fit = state.range(1) != 0;
  for (auto _ : state) {
    const shapes::TraceResult t = shapes::traceImage(logo);
    if (!t.ok) {
      state.SkipWithError(t.error.toStdString().c_str());
      break;
    }
    if (fit) benchmark::DoNotOptimize(shapes::fitDrawing(t.drawing, shapes::Placement::Fit).x.data());
    benchmark::DoNotOptimize(t.drawing.data());
  }
}
BENCHMARK(BM_TraceLogo)
    ->ArgNames({"side", "fit"})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMillisecond);

// What the editor's "Обвести фон" and laserpic-cli trace wait for: the same
// trace in the decoder helper, its start and the picture's way there and
// back included.
void BM_TraceLogoThroughHelper(benchmark::State& state) {
  const QImage logo = shapestest::logoPicture(static_cast<int>(state.range(0)));
  decoder::DecoderOptions options;
  options.program = QStringLiteral(LASERPIC_DECODER_PATH);
  for (auto _ : state) {
    const shapes::TraceResult t = decoder::traceDrawing(logo, shapes::pictureTraceOptions(), options);
    if (!t.ok) {
      state.SkipWithError(t.error.toStdString().c_str());
      break;
    }
    benchmark::DoNotOptimize(shapes::fitDrawing(t.drawing, shapes::Placement::Fit).x.data());
  }
}
BENCHMARK(BM_TraceLogoThroughHelper)->ArgName("side")->Arg(1024)->Unit(benchmark::kMillisecond);

// The worst case: a picture of fine noise, which is traced at a lower
// resolution.
void BM_TraceNoise(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  QImage noise(side, side, QImage::Format_Grayscale8);
  std::minstd_rand random(1);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) noise.scanLine(y)[x] = random() % 2 ? 0 : 255;
  for (auto _ : state) {
    const shapes::TraceResult t = shapes::traceImage(noise);
    if (!t.ok) {
      state.SkipWithError(t.error.toStdString().c_str());
      break;
    }
    benchmark::DoNotOptimize(shapes::fitDrawing(t.drawing, shapes::Placement::Fit).x.data());
  }
}
BENCHMARK(BM_TraceNoise)->Arg(2048)->Unit(benchmark::kMillisecond);

// Peak memory is measured in a fresh process (this program, started with
// --trace-memory), so that nothing measured before counts.
constexpr const char* kMemoryFlag = "--trace-memory";

long maxResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int measureTraceMemory() {
  const long idle = maxResidentKiB();
  const QImage logo = shapestest::logoPicture(shapes::kTraceLargestSide);
  const long withPicture = maxResidentKiB();
  const shapes::TraceResult t = shapes::traceImage(logo);
  if (!t.ok) return 1;
  const shapes::FitResult f = shapes::fitDrawing(t.drawing, shapes::Placement::Fit);
  if (!f.ok) return 1;
  std::printf("%ld %ld %ld\n", idle, withPicture, maxResidentKiB());
  return 0;
}

void BM_TracePeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    const QByteArray command = QCoreApplication::applicationFilePath().toLocal8Bit() + " " + kMemoryFlag;
    FILE* child = popen(command.constData(), "r");
    long idle = 0, withPicture = 0, peak = 0;
    const bool read = child && std::fscanf(child, "%ld %ld %ld", &idle, &withPicture, &peak) == 3;
    const bool ok = child && pclose(child) == 0 && read;
    if (!ok) {
      state.SkipWithError("the measuring process failed");
      break;
    }
    // A 2048 x 2048 picture in 32-bit colour is 16 MiB of its own.
    state.counters["above_idle_MiB"] = double(peak - idle) / 1024;
    state.counters["above_picture_MiB"] = double(peak - withPicture) / 1024;
  }
}
BENCHMARK(BM_TracePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kMemoryFlag) == 0) return measureTraceMemory();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Outline fonts need the GUI library, and are laid out here as the editor does.
  QGuiApplication app(argc, argv);
  shapes::useOutlineFontsInProcess();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
