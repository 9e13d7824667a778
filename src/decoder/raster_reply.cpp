// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster_reply.h"

#include <QtEndian>

#include <cstring>

namespace laserpic::decoder {

// Writes the magic, then width and height as little-endian 32-bit values, then the rows from top
// to bottom with no padding, each ARGB32 pixel as a little-endian 32-bit value, so the layout is
// the same on any host; a 3 by 2 image takes kRasterHeaderSize plus 24 bytes.
QByteArray encodeRasterReply(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const qsizetype rowBytes = qsizetype(image.width()) * 4;
  QByteArray out(kRasterHeaderSize + rowBytes * image.height(), Qt::Uninitialized);
  char* at = out.data();
  std::memcpy(at, kRasterMagic, kRasterMagicSize);
  qToLittleEndian<quint32>(quint32(image.width()), at + kRasterMagicSize);
  qToLittleEndian<quint32>(quint32(image.height()), at + kRasterMagicSize + 4);
  at += kRasterHeaderSize;
  for (int y = 0; y < image.height(); ++y, at += rowBytes)
    qToLittleEndian<quint32>(image.constScanLine(y), image.width(), at);
  return out;
}

// A null image comes back when the magic differs, when a side is 0 or above maxSide clamped to
// kMaxRasterSide, or when the length is not exactly the header plus width times height times 4.
QImage decodeRasterReply(const QByteArray& reply, int maxSide) {
  if (reply.size() < kRasterHeaderSize) return {};
  if (std::memcmp(reply.constData(), kRasterMagic, kRasterMagicSize) != 0) return {};
  const auto* data = reinterpret_cast<const uchar*>(reply.constData());
  const quint32 width = qFromLittleEndian<quint32>(data + kRasterMagicSize);
  const quint32 height = qFromLittleEndian<quint32>(data + kRasterMagicSize + 4);
  const quint32 limit = quint32(qBound(1, maxSide, kMaxRasterSide));
  if (width < 1 || height < 1 || width > limit || height > limit) return {};
  if (reply.size() != kRasterHeaderSize + qint64(width) * height * 4) return {};
  QImage image(int(width), int(height), QImage::Format_ARGB32);
  if (image.isNull()) return {};
  const uchar* pixel = data + kRasterHeaderSize;
  for (int y = 0; y < image.height(); ++y, pixel += qsizetype(width) * 4)
    qFromLittleEndian<quint32>(pixel, width, image.scanLine(y));
  return image;
}

}  // namespace laserpic::decoder
