// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of an upload apart from the line itself: building the frames and the
// log, and the whole transfer over a pseudo-terminal (which has no baud rate).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include "link/device_link.h"
#include "link/frames.h"
#include "link/port_source.h"
#include "link/pty_pair.h"
#include "ui/txcom_form.h"

using namespace laserpic;

namespace {

// x is i·7 cut to 8 bits (i = 40 gives 280, which wraps to 24); y falls from 255 to 0 for i below
// 256. The name holds non-ASCII letters.
model::FigureModel sampleFigure() {
  model::FigureModel m;
  for (int i = 0; i < model::kPointCount; ++i) {
    m.PicX[i] = static_cast<std::uint8_t>(i * 7);
    m.PicY[i] = static_cast<std::uint8_t>(255 - i);
  }
  m.PicName = QStringLiteral("Звезда01");
  return m;
}

// Times only the building of the frames and the log. DoNotOptimize on both results keeps the
// compiler from dropping the work.
void BM_BuildUploadAndLog(benchmark::State& state) {
  const model::FigureModel m = sampleFigure();
  for (auto _ : state) {
    const link::UploadFrames up = link::buildUpload(m.PicX, m.PicY, m.PicName, true, true);
    const QStringList log = link::uploadLog(up, m.PicName, 4, link::kUploadSize);
    benchmark::DoNotOptimize(up.frames[1].constData());
    benchmark::DoNotOptimize(log.constData());
  }
}
BENCHMARK(BM_BuildUploadAndLog);

// The port and the request are made once and reused for every iteration.
void BM_UploadOverPty(benchmark::State& state) {
  linktest::PtyPair pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const model::FigureModel m = sampleFigure();
  const link::UploadFrames up = link::buildUpload(m.PicX, m.PicY, m.PicName, true, true);
  auto port = link::makeDevicePort();
  link::SendRequest request;
  request.systemName = pty.slaveName();
  request.frames = up.frames;
  for (auto _ : state) {
    const link::SendResult r = link::sendToDevice(*port, request);
    // Reading kUploadSize bytes from the other end both checks that the upload arrived whole and
    // empties the pseudo-terminal, so the next send does not find it full. The first failure ends
    // the run.
    if (pty.read(link::kUploadSize, 2000, 0).size() != link::kUploadSize || !r.ok()) {
      state.SkipWithError("upload did not arrive whole");
      break;
    }
  }
}
BENCHMARK(BM_UploadOverPty)->Unit(benchmark::kMillisecond);

void BM_UploadWindowOverPty(benchmark::State& state) {
  linktest::PtyPair pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  // LASERPIC_COM2 points to the pseudo-terminal for the lifetime of com2.
  linktest::ScopedEnv com2("LASERPIC_COM2", pty.slaveName());
  model::FigureModel m = sampleFigure();
  ui::TTxComForm form(m);
  // Unchecked only if the box exists; the form is then activated once before the loop.
  if (auto* closeAfter = form.findChild<QCheckBox*>(QStringLiteral("CheckBoxClose")))
    closeAfter->setChecked(false);
  form.FormActivate();
  for (auto _ : state) {
    form.SpeedButtonBegTxClick();
    if (pty.read(link::kUploadSize, 2000, 0).size() != link::kUploadSize) {
      state.SkipWithError("upload did not arrive whole");
      break;
    }
  }
}
BENCHMARK(BM_UploadWindowOverPty)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is the default; a platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);  // the port waits in Qt event loops
  // The serial module is chosen before any port is made.
  link::useSerialModule(QStringLiteral(LASERPIC_SERIAL_MODULE_PATH));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
