// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Decoding a picture file into an image and tracing an image, through the
// helper program laserpic-decoder (see decoder_client.h): the parts that
// need Qt's GUI library, for the editor.
#include <QImage>
#include <QObject>
#include <QString>

#include "decoder/decoder_client.h"

namespace laserpic::decoder {

struct PictureResult {
  QImage image;  // null on failure
  Failure failure = Failure::None;
  QString reason;  // in Russian, for the user; empty on success
  QString error;   // the whole message: what failed, the file, the reason
  bool ok() const { return !image.isNull(); }
};

// Decodes one picture, waiting in a local event loop meanwhile: timers fire
// and windows repaint, so callers that must not take input during the wait
// block it themselves. Needs a QCoreApplication. The picture is scaled to
// fit maxSide by maxSide (at most kMaxRasterSide), keeping its proportions.
PictureResult decodePicture(const QString& path, int maxSide, const DecoderOptions& options = {});

// Traces a picture in the helper, waiting as decodePicture does. Pictures
// larger than kMaxRasterSide on a side are refused; the tracer itself
// scales down what it takes. The reasons are in Russian.
shapes::TraceResult traceDrawing(const QImage& picture, const shapes::TraceOptions& trace,
                                 const DecoderOptions& options = {});

// Decoding without waiting: finished() comes once, from the event loop.
// Deleting the job or cancelling it stops the helper.
class PictureDecodeJob : public QObject {
  Q_OBJECT

 public:
  PictureDecodeJob(QString path, int maxSide, DecoderOptions options = {}, QObject* parent = nullptr);
  ~PictureDecodeJob() override;

  void start();
  // Stops the helper; finished() is not emitted.
  void cancel();
  bool isFinished() const { return mFinished; }
  const PictureResult& result() const { return mResult; }
  const QString& path() const { return mPath; }

 signals:
  void finished();

 private:
  void helperEnded();
  void finish(PictureResult result);
  void fail(Failure failure, FailureFacts facts = {});

  QString mPath;
  QString mType;  // "JPEG" and the like, for the reasons
  int mMaxSide;
  HelperRun mRun;
  bool mFinished = false;
  PictureResult mResult;
};

}  // namespace laserpic::decoder
