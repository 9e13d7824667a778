// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder_raster.h"

#include <QFileInfo>

#include "decoder/failure_words.h"
#include "decoder/helper_tasks.h"
#include "decoder/raster_reply.h"

namespace laserpic::decoder {

// Runs one PictureDecodeJob to its end; when waitFor returns false the result is Cancelled with a
// reason and no error text, and leaving the function destroys the job, whose destructor cancels
// the helper.
PictureResult decodePicture(const QString& path, int maxSide, const DecoderOptions& options) {
  PictureDecodeJob job(path, maxSide, options);
  job.start();
  if (!waitFor(job)) {
    PictureResult cancelled;
    cancelled.failure = Failure::Cancelled;
    cancelled.reason = failureReason(Failure::Cancelled);
    return cancelled;
  }
  return job.result();
}

shapes::TraceResult traceDrawing(const QImage& picture, const shapes::TraceOptions& trace,
                                 const DecoderOptions& options) {
  shapes::TraceResult result;
  // Refused here without starting a helper: a null picture, or one wider or higher than
  // kMaxRasterSide, such as 2049 by 10.
  if (picture.isNull()) {
    result.error = noPictureToTrace();
    return result;
  }
  if (picture.width() > kMaxRasterSide || picture.height() > kMaxRasterSide) {
    result.error = pictureTooLargeToTrace(kMaxRasterSide);
    return result;
  }
  return traceFromHelper(QStringList{QStringLiteral("trace")} + traceArguments(trace),
                         encodeRasterReply(picture), options,
                         [](Failure failure, const HelperRun& run) { return traceFailure(failure, run); });
}

// maxSide is clamped to 1..kMaxRasterSide, so 0 becomes 1 and 5000 becomes 2048, which also bounds
// the output limit that start passes.
PictureDecodeJob::PictureDecodeJob(QString path, int maxSide, DecoderOptions options, QObject* parent)
    : QObject(parent),
      mPath(std::move(path)),
      mMaxSide(qBound(1, maxSide, kMaxRasterSide)),
      mRun(std::move(options)) {
  connect(&mRun, &HelperRun::finished, this, &PictureDecodeJob::helperEnded);
}

PictureDecodeJob::~PictureDecodeJob() { cancel(); }

void PictureDecodeJob::start() {
  if (mFinished || mRun.isFinished()) return;
  const QFileInfo info(mPath);
  const auto format = formatForSuffix(info.suffix());
  // A missing file is reported before an unknown type; either way the run ends without a helper
  // and helperEnded reports it.
  if (!info.isFile() || !format)
    return mRun.refuseToStart(!info.isFile() ? Failure::Missing : Failure::UnknownType);
  mType = typeName(*format);
  // For maxSide 2048 the output limit is 16 + 2048*2048*4 = 16,777,232 bytes, the exact size of
  // the largest reply.
  mRun.start({QString::fromLatin1(formatToken(*format)), QString::number(mMaxSide), info.absoluteFilePath()},
             {}, rasterReplySize(mMaxSide));
}

void PictureDecodeJob::cancel() { mRun.cancel(); }

void PictureDecodeJob::helperEnded() {
  if (mRun.failure() != Failure::None) {
    FailureFacts facts = mRun.facts();
    // The type is set only once start has passed the format check, so a Damaged reason can name
    // it.
    facts.type = mType;
    return fail(mRun.failure(), facts);
  }
  PictureResult result;
  result.image = decodeRasterReply(mRun.takeOutput(), mMaxSide);
  if (result.image.isNull()) return fail(Failure::BadReply);
  finish(result);
}

void PictureDecodeJob::fail(Failure failure, FailureFacts facts) {
  PictureResult result;
  result.failure = failure;
  result.reason = failureReason(failure, facts);
  result.error = pictureNotLoaded(QFileInfo(mPath).absoluteFilePath(), result.reason);
  finish(result);
}

void PictureDecodeJob::finish(PictureResult result) {
  // Guards against a second finish, so finished() comes only once.
  if (mFinished) return;
  mFinished = true;
  mResult = std::move(result);
  emit finished();
}

}  // namespace laserpic::decoder
