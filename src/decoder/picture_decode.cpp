// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_decode.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "decoder/metafile_convert.h"

namespace laserpic::decoder {
namespace {

// The image plugins tell about allocation refusals and cut-off data only
// through warnings; the decoder listens to them while it reads.
QStringList* gHeard = nullptr;

void hear(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (gHeard && gHeard->size() < 32) gHeard->append(text);
}

class WarningListener {
 public:
  WarningListener() : mPrevious(qInstallMessageHandler(hear)) { gHeard = &mHeard; }
  ~WarningListener() {
    gHeard = nullptr;
    qInstallMessageHandler(mPrevious);
  }
  WarningListener(const WarningListener&) = delete;
  WarningListener& operator=(const WarningListener&) = delete;

  bool heard(QLatin1String words) const {
    for (const QString& text : mHeard)
      if (text.contains(words, Qt::CaseInsensitive)) return true;
    return false;
  }

 private:
  QStringList mHeard;
  QtMessageHandler mPrevious;
};

bool tooLarge(qint64 width, qint64 height) {
  return width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels;
}

Decoded failed(Failure failure, const char* detail, QSize announced = {}) {
  return {QImage(), failure, announced, QString::fromLatin1(detail)};
}

// What a bitmap's header says, read before the image reader, which refuses
// huge sizes without telling why and fills missing rows without complaint.
struct BitmapHead {
  qint64 width = 0;
  qint64 height = 0;
  qint64 pixelBytesEnd = -1;  // where uncompressed pixels end; -1 when unknown
  int runLengthBits = 0;      // 8 or 4 for run-length pixels, else 0
  qint64 pixelsAt = 0;        // where run-length pixels start
};

std::optional<BitmapHead> readBitmapHead(QIODevice& device) {
  const QByteArray head = device.peek(50);
  if (head.size() < 26 || !head.startsWith("BM")) return std::nullopt;
  const auto* d = reinterpret_cast<const uchar*>(head.constData());
  const quint32 headerSize = qFromLittleEndian<quint32>(d + 14);
  const quint32 offset = qFromLittleEndian<quint32>(d + 10);
  BitmapHead result;
  int bits = 0;
  quint32 compression = 0;
  qint64 colours = 0;
  int colourBytes = 4;
  if (headerSize == 12) {  // the old core header, 16-bit sizes, never compressed
    result.width = qFromLittleEndian<quint16>(d + 18);
    result.height = qFromLittleEndian<quint16>(d + 20);
    bits = qFromLittleEndian<quint16>(d + 24);
    colourBytes = 3;
  } else {
    if (headerSize < 40 || head.size() < 50) return std::nullopt;
    result.width = qFromLittleEndian<qint32>(d + 18);
    result.height = std::abs(qint64(qFromLittleEndian<qint32>(d + 22)));
    bits = qFromLittleEndian<quint16>(d + 28);
    compression = qFromLittleEndian<quint32>(d + 30);
    colours = qFromLittleEndian<quint32>(d + 46);
  }
  if (colours == 0 && bits >= 1 && bits <= 8) colours = qint64(1) << bits;
  // The reader takes the pixels from the offset, or right after the
  // palette when the offset points before it.
  const qint64 afterPalette = 14 + qint64(headerSize) + colours * colourBytes;
  const qint64 pixelsAt = std::max<qint64>(offset, afterPalette);
  if (result.width <= 0 || tooLarge(result.width, result.height)) return result;
  // Plain rows and bit fields have a fixed size; run-length pixels are
  // walked to their end before decoding.
  if (compression == 0 || compression == 3 || compression == 4 || compression == 6) {
    const qint64 stride = (result.width * bits + 31) / 32 * 4;
    result.pixelBytesEnd = pixelsAt + stride * result.height;
  } else if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
    result.runLengthBits = bits;
    result.pixelsAt = pixelsAt;
  }
  return result;
}

// Bytes of a device read in blocks, from a given position on.
class ByteStream {
 public:
  ByteStream(QIODevice& device) : mDevice(device) {}

  std::optional<uchar> next() {
    if (mAt == mBlock.size() && !refill()) return std::nullopt;
    return uchar(mBlock[mAt++]);
  }
  bool skip(qint64 n) {
    while (n > 0) {
      if (mAt == mBlock.size() && !refill()) return false;
      const qint64 take = std::min<qint64>(n, mBlock.size() - mAt);
      mAt += take;
      n -= take;
    }
    return true;
  }

 private:
  bool refill() {
    mBlock = mDevice.read(64 * 1024);
    mAt = 0;
    return !mBlock.isEmpty();
  }

  QIODevice& mDevice;
  QByteArray mBlock;
  qsizetype mAt = 0;
};

// Whether run-length pixels draw the whole picture before the data ends:
// the image reader stops quietly where the bytes stop and leaves the rest
// of the picture in its first colour.
bool runLengthComplete(QIODevice& device, const BitmapHead& head) {
  if (device.isSequential()) return true;
  const qint64 back = device.pos();
  if (!device.seek(head.pixelsAt)) return false;
  ByteStream in(device);
  qint64 x = 0;
  qint64 y = 0;
  bool whole = false;
  while (true) {
    if (y >= head.height) {
      whole = true;
      break;
    }
    const std::optional<uchar> count = in.next();
    const std::optional<uchar> value = in.next();
    if (!count || !value) {
      // Missing only the escapes after the last row's pixels.
      whole = y == head.height - 1 && x >= head.width;
      break;
    }
    if (*count > 0) {
      x += *count;
      continue;
    }
    if (*value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (*value == 1) {  // end of bitmap
      whole = true;
      break;
    } else if (*value == 2) {  // move right and up
      const std::optional<uchar> dx = in.next();
      const std::optional<uchar> dy = in.next();
      if (!dx || !dy) break;
      x += *dx;
      y += *dy;
    } else {  // pixels as they are, padded to a 16-bit word
      qint64 bytes = head.runLengthBits == 8 ? *value : (*value + 1) / 2;
      bytes += bytes & 1;
      if (!in.skip(bytes)) break;
      x += *value;
    }
  }
  device.seek(back);
  return whole;
}

}  // namespace

QSize fittedSize(QSize size, int maxSide) {
  maxSide = qMax(1, maxSide);
  if (size.width() <= maxSide && size.height() <= maxSide) return size;
  const double scale = double(maxSide) / qMax(size.width(), size.height());
  return QSize(qBound(1, int(std::lround(size.width() * scale)), maxSide),
               qBound(1, int(std::lround(size.height() * scale)), maxSide));
}

namespace {

// BMP, ICO, JPEG and PNG; scaled to fit maxSide when there is one.
Decoded readRaster(QIODevice& device, PictureFormat format, std::optional<int> maxSide) {
  std::optional<BitmapHead> bitmap;
  if (format == PictureFormat::Bmp) {
    bitmap = readBitmapHead(device);
    if (bitmap && tooLarge(bitmap->width, bitmap->height))
      return failed(
          Failure::TooLarge, "the bitmap header announces too many pixels",
          QSize(int(qMin<qint64>(bitmap->width, INT_MAX)), int(qMin<qint64>(bitmap->height, INT_MAX))));
    if (bitmap && bitmap->runLengthBits != 0 && !runLengthComplete(device, *bitmap))
      return failed(Failure::Truncated, "the run-length pixels end before the picture does");
  }

  QImageReader reader(&device, formatToken(format));
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  WarningListener warnings;
  if (!reader.canRead()) return failed(Failure::Damaged, "the reader does not know the contents");
  const QSize size = reader.size();
  if (size.isValid() && tooLarge(size.width(), size.height()))
    return failed(Failure::TooLarge, "the header announces too many pixels", size);
  if (bitmap && bitmap->pixelBytesEnd >= 0 && device.size() < bitmap->pixelBytesEnd)
    return failed(Failure::Truncated, "the bitmap's pixel rows run past the end of the file");
  if (maxSide && size.isValid() && fittedSize(size, *maxSide) != size)
    reader.setScaledSize(fittedSize(size, *maxSide));

  QImage image = reader.read();
  if (image.isNull()) {
    if (warnings.heard(QLatin1String("allocation limit")))
      return failed(Failure::NoMemory, "over the allocation limit");
    if (reader.error() == QImageReader::DeviceError)
      return failed(Failure::ReadError, "the file cannot be read");
    return failed(Failure::Damaged, "the reader cannot decode the contents");
  }
  // libjpeg draws a cut-off file to the end in grey and only warns; a
  // picture with a part missing is refused, as a cut-off bitmap is.
  if (format == PictureFormat::Jpeg && warnings.heard(QLatin1String("premature end")))
    return failed(Failure::Truncated, "the JPEG data ends early");
  if (!maxSide) return {image, Failure::None, {}, {}};
  // Readers that cannot scale while decoding, or did not know the size.
  if (fittedSize(image.size(), *maxSide) != image.size())
    image = image.scaled(fittedSize(image.size(), *maxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (image.isNull()) return failed(Failure::NoMemory, "no memory to scale the picture");
  return {image, Failure::None, {}, {}};
}

}  // namespace

Decoded decodeRaster(QIODevice& device, PictureFormat format, int maxSide) {
  return readRaster(device, format, qBound(1, maxSide, kMaxRasterSide));
}

Decoded decodeWhole(QIODevice& device, PictureFormat format) {
  return readRaster(device, format, std::nullopt);
}

Decoded decodeFile(const QString& path, PictureFormat format, int maxSide) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failed(Failure::CannotOpen, "the file cannot be opened");
  if (!isMetafile(format)) return decodeRaster(file, format, maxSide);

  if (file.size() > kMaxMetafileBytes) return failed(Failure::FileTooLarge, "the metafile is too large");
  const QByteArray data = file.read(kMaxMetafileBytes + 1);
  if (file.error() != QFileDevice::NoError) return failed(Failure::ReadError, "the file cannot be read");
  if (data.size() > kMaxMetafileBytes) return failed(Failure::FileTooLarge, "the metafile is too large");
  QString why;
  const MetafileKind kind = format == PictureFormat::Wmf ? MetafileKind::Wmf : MetafileKind::Emf;
  const QImage image = convertMetafile(kind, data, qBound(1, maxSide, kMaxRasterSide), &why);
  if (image.isNull()) return {QImage(), Failure::Damaged, {}, why};
  return {image, Failure::None, {}, {}};
}

}  // namespace laserpic::decoder
