#include "decoder_reply.h"

#include <QtEndian>

#include <cstring>

namespace laserpic::decoder {
namespace {

struct FormatName {
  PictureFormat format;
  const char* token;
};
constexpr FormatName kFormats[] = {
    {PictureFormat::Bmp, "bmp"}, {PictureFormat::Ico, "ico"}, {PictureFormat::Jpeg, "jpeg"},
    {PictureFormat::Png, "png"}, {PictureFormat::Wmf, "wmf"}, {PictureFormat::Emf, "emf"},
};

// Only the reasons the helper itself may give travel in its answer.
struct FailureName {
  Failure failure;
  const char* token;
};
constexpr FailureName kHelperFailures[] = {
    {Failure::CannotOpen, "cannot-open"}, {Failure::ReadError, "read-error"},
    {Failure::Damaged, "damaged"},        {Failure::Truncated, "truncated"},
    {Failure::TooLarge, "too-large"},     {Failure::FileTooLarge, "file-too-large"},
    {Failure::NoMemory, "no-memory"},
};

constexpr char kFailurePrefix[] = "laserpic-decoder: failure ";

}  // namespace

std::optional<PictureFormat> formatForSuffix(const QString& suffix) {
  const QString s = suffix.toLower();
  if (s == QLatin1String("jpg")) return PictureFormat::Jpeg;
  return formatFromToken(s.toLatin1());
}

QByteArray formatToken(PictureFormat format) {
  for (const FormatName& f : kFormats)
    if (f.format == format) return f.token;
  return {};
}

std::optional<PictureFormat> formatFromToken(const QByteArray& token) {
  for (const FormatName& f : kFormats)
    if (token == f.token) return f.format;
  return std::nullopt;
}

bool isMetafile(PictureFormat format) { return format == PictureFormat::Wmf || format == PictureFormat::Emf; }

QByteArray encodeRasterReply(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  QByteArray out;
  out.reserve(kRasterHeaderSize + qsizetype(image.width()) * image.height() * 4);
  out.append(kRasterMagic, kRasterMagicSize);
  char word[4];
  qToLittleEndian<quint32>(quint32(image.width()), word);
  out.append(word, 4);
  qToLittleEndian<quint32>(quint32(image.height()), word);
  out.append(word, 4);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      qToLittleEndian<quint32>(line[x], word);
      out.append(word, 4);
    }
  }
  return out;
}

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
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x, pixel += 4) line[x] = qFromLittleEndian<quint32>(pixel);
  }
  return image;
}

QByteArray encodeFailureLine(Failure failure, QSize size) {
  for (const FailureName& f : kHelperFailures) {
    if (f.failure != failure) continue;
    QByteArray line = QByteArray("\n") + kFailurePrefix + f.token;
    if (failure == Failure::TooLarge && size.isValid())
      line += ' ' + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height());
    return line + '\n';
  }
  return {};
}

HelperFailure parseFailureLine(const QByteArray& standardError) {
  const qsizetype at = standardError.lastIndexOf(kFailurePrefix);
  if (at < 0) return {};
  QByteArray line = standardError.mid(at + qsizetype(std::strlen(kFailurePrefix)));
  const qsizetype end = line.indexOf('\n');
  if (end >= 0) line.truncate(end);
  const QList<QByteArray> words = line.trimmed().split(' ');
  for (const FailureName& f : kHelperFailures) {
    if (words.value(0) != f.token) continue;
    HelperFailure result{f.failure, {}};
    if (f.failure == Failure::TooLarge && words.size() == 3) {
      bool wideOk = false;
      bool highOk = false;
      const int w = words[1].toInt(&wideOk);
      const int h = words[2].toInt(&highOk);
      if (wideOk && highOk && w > 0 && h > 0) result.size = QSize(w, h);
    }
    return result;
  }
  return {};
}

}  // namespace laserpic::decoder
