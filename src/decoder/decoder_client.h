// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading an SVG document, tracing a picture file and laying text out in
// an outline font, all through the helper program laserpic-decoder, for the
// editor and for command-line tools; Qt Core only, so laserpic-cli needs no
// GUI library. Decoding pictures into images is in decoder_raster.h. The
// helper runs once per task in a separate process with limits on memory,
// processor time and output, and a deadline; a hostile file costs a
// message, never a crash or a frozen window.
#include <QObject>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTimer>

#include <memory>
#include <utility>

#include "decoder/decoder_reply.h"
#include "shapes/svg.h"
#include "shapes/text.h"
#include "shapes/trace_options.h"

namespace laserpic::decoder {

// How the helper is run. The defaults suit both the editor and the tools.
struct DecoderOptions {
  // Empty: the program named by the environment variable LASERPIC_DECODER,
  // else the one installed with the executable (see findDecoderProgram).
  QString program;
  int timeoutMs = 10000;
  int cpuSeconds = 5;
  qint64 memoryBytes = qint64(768) * 1024 * 1024;  // a 100-megapixel bitmap needs about 420 MB
};

inline constexpr char kDecoderEnvironment[] = "LASERPIC_DECODER";
inline constexpr char kDecoderName[] = "laserpic-decoder";

// Where the helper lies for an executable in binDir: beside it (the build
// tree), or in ../libexec/laserpic (an installed tree). Empty when neither.
QString findDecoderBeside(const QString& binDir);
// The helper to run: the explicit one, the environment's, or the one found
// beside this executable.
QString findDecoderProgram(const DecoderOptions& options = {});

// What completes some of the reasons.
struct FailureFacts {
  QSize size;    // TooLarge: the size the header announced
  int code = 0;  // HelperCrashed: the signal; HelperFailed: the exit code
  QString type;  // Damaged: the picture type expected, as "JPEG"
};
// The reason for a failure, in Russian, as the user reads it; the rest of
// the client's wording is in failure_words.h.
QString failureReason(Failure failure, const FailureFacts& facts = {});

// Reads an SVG document in the helper, waiting in a local event loop
// meanwhile: timers fire and windows repaint, so callers that must not take
// input during the wait block it themselves. Needs a QCoreApplication. The
// reasons are in Russian, without the file's name.
shapes::svg::DrawingResult svgDrawing(const QByteArray& document, const DecoderOptions& options = {});

// Decodes a picture file and traces it in one run of the helper, so that
// the picture never travels between the processes: laserpic-cli trace. The
// picture is decoded at most shapes::kTraceLargestSide a side, and the
// drawing is in its pixels so scaled. The run has the time of a decode and
// a trace together. The reasons are in Russian, without the file's name.
shapes::TraceResult traceFileDrawing(const QString& path, const shapes::TraceOptions& trace,
                                     const DecoderOptions& options = {});

// Lays a text out in an installed outline font in the helper, waiting as
// svgDrawing does: the outline layout (shapes::setOutlineTextLayout) of a
// program without Qt's GUI library. The result is the in-process layout's,
// its reasons included ("Шрифт «…» не найден").
shapes::TextDrawing outlineTextDrawing(const QString& text, const QString& family,
                                       const DecoderOptions& options = {});

// One run of the helper: its arguments and standard input, the limits, the
// deadline, and the reading of its answer. finished() comes once, from the
// event loop; deleting the run or cancelling it stops the helper.
class HelperRun : public QObject {
  Q_OBJECT

 public:
  explicit HelperRun(DecoderOptions options, QObject* parent = nullptr);
  ~HelperRun() override;

  // Answers longer than mostOutput bytes stop the helper.
  void start(const QStringList& arguments, const QByteArray& input, qint64 mostOutput);
  // Ends the run without a helper, for a failure the caller found first;
  // it is reported as any other.
  void refuseToStart(Failure failure);
  // Stops the helper without waiting for it to end (QProcess reaps it);
  // finished() is not emitted.
  void cancel();
  bool isFinished() const { return mFinished; }

  // After finished(): None and the answer, or why the helper failed.
  Failure failure() const { return mFailure; }
  const FailureFacts& facts() const { return mFacts; }
  const QString& words() const { return mWords; }  // for Refused: the helper's own
  QByteArray takeOutput() { return std::exchange(mOutput, {}); }

 signals:
  void finished();

 private:
  void readOutput();
  void readErrors();
  void helperEnded();
  void stopHelper();
  void finish(Failure failure, FailureFacts facts = {});

  DecoderOptions mOptions;
  std::unique_ptr<QProcess> mProcess;  // handed over to end by itself when cancelled
  QTimer mDeadline;
  QByteArray mInput;
  QByteArray mOutput;
  QByteArray mErrors;
  qint64 mMostOutput = 0;
  bool mTimedOut = false;
  bool mOutputTooLarge = false;
  bool mStarting = false;
  bool mFinished = false;
  bool mCancelled = false;
  Failure mFailure = Failure::None;
  FailureFacts mFacts;
  QString mWords;
};

}  // namespace laserpic::decoder
