// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' reading of the decoder helper's answer: whatever the helper
// writes, they get a bounded image, a drawing, a laid-out text whose names
// are characters' names, or a refusal, and a failure line gives one of the
// helper's own reasons or none.
#include <QByteArray>

#include <cstdlib>

#include "decoder/raster_reply.h"
#include "shapes/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace laserpic::decoder;
  const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
  const QImage image = decodeRasterReply(reply);
  if (!image.isNull()) {
    if (image.width() > kMaxRasterSide || image.height() > kMaxRasterSide) std::abort();
    if (encodeRasterReply(image) != reply) std::abort();
  }
  if (const auto drawing = decodeDrawingReply(reply)) {
    if (encodeDrawingReply(*drawing) != reply) std::abort();
  }
  if (const auto text = decodeTextReply(reply)) {
    if (text->missing.size() > laserpic::shapes::kMaxTextLength) std::abort();
    if (encodeTextReply(*text) != reply) std::abort();
  }
  const HelperFailure failure = parseFailureLine(reply);
  if (failure.failure != Failure::None && encodeFailureLine(failure.failure).isEmpty()) std::abort();
  if (failure.size.isValid() && failure.failure != Failure::TooLarge) std::abort();
  return 0;
}
