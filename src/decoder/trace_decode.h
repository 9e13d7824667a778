// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A picture file read straight into the tracer's grey, as the helper's
// trace-file task does: no picture larger than the grey is made for JPEG,
// none scaled for any format, and 1-bit pictures stay 1-bit.
#include <QString>

#include "decoder/picture_decode.h"
#include "shapes/trace_grey.h"

namespace laserpic::decoder {

struct TraceDecoded {
  shapes::TracePicture picture;  // valid when failure is None
  Failure failure = Failure::None;
  QSize announced;  // for TooLarge: what the header said
  QString detail;   // for diagnostics on the helper's standard error
};

// JPEG through its scanlines, scaled down in the decoder's own transform to
// the least power of two above the tracer's side; BMP, ICO and PNG decoded
// at their own size and averaged down a band of rows at a time (beyond 64 MB
// of pixels, through the image reader's scaled read, whose memory is a few
// rows); metafiles rendered at the tracer's side.
TraceDecoded decodeForTrace(const QString& path, PictureFormat format);

}  // namespace laserpic::decoder
