// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The raster answer of the decoder helper (its layout is in decoder_reply.h),
// apart from the rest: it needs Qt's GUI library for QImage.
#include <QByteArray>
#include <QImage>

#include "decoder/decoder_reply.h"

namespace laserpic::decoder {

QByteArray encodeRasterReply(const QImage& image);
// Checks the whole reply; a null image when anything is off, or when a side
// exceeds maxSide.
QImage decodeRasterReply(const QByteArray& reply, int maxSide = kMaxRasterSide);

}  // namespace laserpic::decoder
