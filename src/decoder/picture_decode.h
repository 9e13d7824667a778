// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The decoding itself, as the helper program runs it. It trusts nothing in
// the file, but it is only safe inside the helper's limits: the image
// libraries may still take long or fail hard on hostile data.
#include <QImage>
#include <QSize>
#include <QString>

#include "decoder/decoder_reply.h"

class QIODevice;

namespace laserpic::decoder {

// Pictures whose header announces more than this are refused unread. Larger
// photos than anyone traces over are fine; these bounds only stop headers
// that would make the decoder reserve gigabytes.
inline constexpr int kMaxPictureSide = 30000;
inline constexpr qint64 kMaxPicturePixels = qint64(100) * 1000 * 1000;
// Largest metafile read.
inline constexpr qint64 kMaxMetafileBytes = 16 * 1024 * 1024;
// What the image reader may allocate for one picture, in megabytes: a
// 100-megapixel bitmap at four bytes a pixel fits.
inline constexpr int kImageAllocationLimitMb = 512;

struct Decoded {
  QImage image;  // null on failure; never wider or higher than maxSide
  Failure failure = Failure::None;
  QSize announced;  // for TooLarge: what the header said
  QString detail;   // for diagnostics on the helper's standard error
};

// BMP, ICO, JPEG and PNG, from any device. Big pictures are decoded scaled
// down to fit maxSide by maxSide, keeping their proportions; small ones keep
// their size.
Decoded decodeRaster(QIODevice& device, PictureFormat format, int maxSide);

// The same at the picture's own size, with the same checks, for readers
// that take the rows as they are (the tracer averages them down itself).
Decoded decodeWhole(QIODevice& device, PictureFormat format);

// Any of the formats, from a file. Metafiles are rendered to fill maxSide on
// their longer side and need a QGuiApplication for their fonts.
Decoded decodeFile(const QString& path, PictureFormat format, int maxSide);

// The size that fits into maxSide by maxSide with the same proportions;
// never larger than the size itself.
QSize fittedSize(QSize size, int maxSide);

}  // namespace laserpic::decoder
