// SPDX-License-Identifier: GPL-3.0-or-later
// The view "Луч": the long exposure of a figure at the view's 512 x 512
// (target: at most 5 ms), and what the running view costs the processor
// (target: a few per cent of one core).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <ctime>

#include "model/figure_model.h"
#include "shapes/beam_light.h"
#include "ui/base_form.h"
#include "ui/beam_view.h"

using namespace laserpic;

namespace {

// circle: 256 points round a circle of radius 100 (steps of 2.5 units);
// spread: 256 points scattered over the field, steps of some 130 units,
// the longest path a figure may have and the most light to lay down.
void makeFigure(int kind, model::PointArray& x, model::PointArray& y) {
  for (int i = 0; i < model::kPointCount; ++i) {
    if (kind == 0) {
      const double a = 2 * M_PI * i / model::kPointCount;
      x[i] = std::uint8_t(std::lround(127 + 100 * std::cos(a)));
      y[i] = std::uint8_t(std::lround(127 + 100 * std::sin(a)));
    } else {
      x[i] = std::uint8_t((i * 37) % 256);
      y[i] = std::uint8_t((i * 91 + 13) % 256);
    }
  }
}

// The picture the view shows at a change of the figure: the light laid
// down and turned into the pixels of its image, both in memory kept from
// the change before, as the view keeps it.
void BM_LongExposure512(benchmark::State& state) {
  model::PointArray x{}, y{};
  makeFigure(int(state.range(0)), x, y);
  constexpr int kSize = ui::TBeamView::kCanvasSize;
  shapes::BeamExposure e;
  std::vector<std::uint32_t> pixels(std::size_t(kSize) * kSize);
  for (auto _ : state) {
    shapes::exposeBeam(x, y, kSize, e);
    shapes::paintBeam(e, 1.0, shapes::kBeamGreen, pixels.data(), kSize);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LongExposure512)->ArgName("spread")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The view open over a circle with its spot running, for three seconds of
// the event loop: the processor time the process takes against the wall
// time, in per cent of one core (the counter "cpu_percent").
void BM_RunningViewCost(benchmark::State& state) {
  model::FigureModel m;
  ui::TBaseForm form(m);
  form.show();
  form.findChild<QToolButton*>("SpeedButtonCucle")->click();
  form.findChild<QToolButton*>("SpeedButtonBeam")->click();
  auto* view = form.findChild<ui::TBeamView*>("BeamView");
  (void)QTest::qWaitForWindowExposed(view);
  QTest::qWait(300);  // the first paints are not the running cost
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double before = processSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(3000);
    wall += clock.nsecsElapsed() / 1e9;
    cpu += processSeconds() - before;
  }
  state.counters["cpu_percent"] = 100 * cpu / wall;
  view->close();
}
BENCHMARK(BM_RunningViewCost)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
