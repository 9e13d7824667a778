// SPDX-License-Identifier: GPL-3.0-or-later
// Redraw cost and start-up cost of the editor window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "model/figure_model.h"
#include "ui/program_windows.h"

using namespace laserpic;

namespace {

// A figure of 256 distinct points spread over the field.
void spreadFigure(model::FigureModel& m) {
  for (int i = 0; i < model::kPointCount; ++i) {
    m.PicX[i] = static_cast<std::uint8_t>((i * 37) % 256);
    m.PicY[i] = static_cast<std::uint8_t>((i * 91 + 13) % 256);
  }
}

// A full redraw of the spread figure with the grid on, in point mode
// (area:0) and in area mode with its rectangle (area:1). Instructions per
// call, counted with callgrind (deterministic, unlike the times):
//   valgrind --tool=callgrind --toggle-collect='laserpic::ui::TBaseForm::FullReturn(int)'
//     bench/bench_render --benchmark_filter='FullReturn/area:1$' --benchmark_min_time=0.3
// and the inclusive cost of the FullReturn calls from BM_FullReturn
// (callgrind_annotate --tree=calling) divided by their count:
//                                            area:0   area:1
//   pixels and bounds checked pixel by pixel  6.12 M   6.19 M
//   lines inside the image stepped unchecked  1.65 M   1.71 M
void BM_FullReturn(benchmark::State& state) {
  model::FigureModel m;
  ui::TBaseForm form(m);
  spreadFigure(m);
  form.findChild<QToolButton*>("SpeedButtonWeb")->setChecked(true);
  m.State.AreaMode = static_cast<model::EditMode>(state.range(0));
  m.State.AreaLeft = 40;
  m.State.AreaTop = 50;
  m.State.AreaRight = 200;
  m.State.AreaBottom = 180;
  for (auto _ : state) form.FullReturn(1);
}
BENCHMARK(BM_FullReturn)->ArgName("area")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void showAndPaint(QWidget& w) {
  w.show();
  (void)QTest::qWaitForWindowExposed(&w);
  QCoreApplication::processEvents();
}

// The windows as the program makes them at start (the editor; the others
// wait for their first use), and the editor's first paint.
void BM_StartUpEditor(benchmark::State& state) {
  for (auto _ : state) {
    model::FigureModel m;
    ui::ProgramWindows windows(m);
    showAndPaint(windows.BaseForm);
  }
}
BENCHMARK(BM_StartUpEditor)->Unit(benchmark::kMillisecond);

// A bare window of the same size shown the same way, for comparison.
void BM_StartUpBareWindow(benchmark::State& state) {
  for (auto _ : state) {
    QWidget bare;
    bare.resize(814, 554);
    showAndPaint(bare);
  }
}
BENCHMARK(BM_StartUpBareWindow)->Unit(benchmark::kMillisecond);

}  // namespace
