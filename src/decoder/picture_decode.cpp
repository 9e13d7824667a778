#include "picture_decode.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>
#include <QtEndian>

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
};

std::optional<BitmapHead> readBitmapHead(QIODevice& device) {
  const QByteArray head = device.peek(34);
  if (head.size() < 26 || !head.startsWith("BM")) return std::nullopt;
  const auto* d = reinterpret_cast<const uchar*>(head.constData());
  const quint32 headerSize = qFromLittleEndian<quint32>(d + 14);
  BitmapHead result;
  if (headerSize == 12) {  // the old core header, 16-bit sizes
    result.width = qFromLittleEndian<quint16>(d + 18);
    result.height = qFromLittleEndian<quint16>(d + 20);
    return result;
  }
  if (headerSize < 40 || head.size() < 34) return std::nullopt;
  result.width = qFromLittleEndian<qint32>(d + 18);
  result.height = std::abs(qint64(qFromLittleEndian<qint32>(d + 22)));
  const quint32 offset = qFromLittleEndian<quint32>(d + 10);
  const quint16 bits = qFromLittleEndian<quint16>(d + 28);
  const quint32 compression = qFromLittleEndian<quint32>(d + 30);
  // Run-length data has no fixed size; the decoder checks it as it goes.
  const bool uncompressed = compression == 0 || compression == 3;
  if (uncompressed && result.width > 0 && !tooLarge(result.width, result.height)) {
    const qint64 stride = (result.width * bits + 31) / 32 * 4;
    result.pixelBytesEnd = qint64(offset) + stride * result.height;
  }
  return result;
}

}  // namespace

QSize fittedSize(QSize size, int maxSide) {
  maxSide = qMax(1, maxSide);
  if (size.width() <= maxSide && size.height() <= maxSide) return size;
  const double scale = double(maxSide) / qMax(size.width(), size.height());
  return QSize(qBound(1, int(std::lround(size.width() * scale)), maxSide),
               qBound(1, int(std::lround(size.height() * scale)), maxSide));
}

Decoded decodeRaster(QIODevice& device, PictureFormat format, int maxSide) {
  maxSide = qBound(1, maxSide, kMaxRasterSide);
  std::optional<BitmapHead> bitmap;
  if (format == PictureFormat::Bmp) {
    bitmap = readBitmapHead(device);
    if (bitmap && tooLarge(bitmap->width, bitmap->height))
      return failed(
          Failure::TooLarge, "the bitmap header announces too many pixels",
          QSize(int(qMin<qint64>(bitmap->width, INT_MAX)), int(qMin<qint64>(bitmap->height, INT_MAX))));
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
  if (size.isValid() && fittedSize(size, maxSide) != size) reader.setScaledSize(fittedSize(size, maxSide));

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
  // Readers that cannot scale while decoding, or did not know the size.
  if (fittedSize(image.size(), maxSide) != image.size())
    image = image.scaled(fittedSize(image.size(), maxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (image.isNull()) return failed(Failure::NoMemory, "no memory to scale the picture");
  return {image, Failure::None, {}, {}};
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
