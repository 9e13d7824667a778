// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder_reply.h"

#include <QtEndian>

#include <bit>
#include <cmath>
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
    {Failure::NoMemory, "no-memory"},     {Failure::Refused, "refused"},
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

QByteArray encodeDrawingReply(const DrawingReply& reply) {
  QByteArray out(kDrawingMagic, kDrawingMagicSize);
  const auto word = [&out](quint32 value) {
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
  };
  const auto real = [&out](double value) {
    char bytes[8];
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), bytes);
    out.append(bytes, 8);
  };
  word(quint32(reply.threshold));
  word(reply.inverted ? 1 : 0);
  word(quint32(reply.drawing.size()));
  for (const shapes::Stroke& stroke : reply.drawing) {
    word(quint32(stroke.points.size()));
    word(stroke.closed ? 1 : 0);
    for (const QPointF& p : stroke.points) {
      real(p.x());
      real(p.y());
    }
  }
  return out;
}

std::optional<DrawingReply> decodeDrawingReply(const QByteArray& reply) {
  if (reply.size() > kMaxDrawingReplySize || reply.size() < kDrawingMagicSize + 12) return std::nullopt;
  if (std::memcmp(reply.constData(), kDrawingMagic, kDrawingMagicSize) != 0) return std::nullopt;
  const auto* data = reinterpret_cast<const uchar*>(reply.constData());
  qsizetype at = kDrawingMagicSize;
  const auto left = [&] { return reply.size() - at; };
  const auto word = [&] {
    const quint32 v = qFromLittleEndian<quint32>(data + at);
    at += 4;
    return v;
  };
  DrawingReply out;
  const quint32 threshold = word();
  const quint32 inverted = word();
  const quint32 strokes = word();
  if (threshold > 255 || inverted > 1 || strokes > quint32(left() / 8)) return std::nullopt;
  out.threshold = int(threshold);
  out.inverted = inverted == 1;
  out.drawing.reserve(strokes);
  for (quint32 s = 0; s < strokes; ++s) {
    if (left() < 8) return std::nullopt;
    const quint32 points = word();
    const quint32 closed = word();
    if (closed > 1 || points > quint32(left() / 16)) return std::nullopt;
    shapes::Stroke stroke;
    stroke.closed = closed == 1;
    stroke.points.reserve(points);
    for (quint32 i = 0; i < points; ++i, at += 16) {
      const double x = std::bit_cast<double>(qFromLittleEndian<quint64>(data + at));
      const double y = std::bit_cast<double>(qFromLittleEndian<quint64>(data + at + 8));
      if (!(std::abs(x) <= kMostDrawingCoordinate && std::abs(y) <= kMostDrawingCoordinate))
        return std::nullopt;
      stroke.points.emplace_back(x, y);
    }
    out.drawing.push_back(std::move(stroke));
  }
  if (left() != 0) return std::nullopt;
  return out;
}

QByteArray encodeRefusalLine(const QString& words) {
  QString oneLine = words;
  oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return QByteArray("\n") + kFailurePrefix + "refused " + oneLine.toUtf8() + '\n';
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
  // Only at the start of a line: a refusal's words may quote the document,
  // and the document may hold anything.
  qsizetype at = standardError.lastIndexOf(kFailurePrefix);
  while (at > 0 && standardError[at - 1] != '\n') at = standardError.lastIndexOf(kFailurePrefix, at - 1);
  if (at < 0) return {};
  QByteArray line = standardError.mid(at + qsizetype(std::strlen(kFailurePrefix)));
  const qsizetype end = line.indexOf('\n');
  if (end >= 0) line.truncate(end);
  const QList<QByteArray> words = line.trimmed().split(' ');
  for (const FailureName& f : kHelperFailures) {
    if (words.value(0) != f.token) continue;
    HelperFailure result{f.failure, {}, {}};
    if (f.failure == Failure::Refused)
      result.words = QString::fromUtf8(line.mid(qsizetype(std::strlen("refused")))).trimmed();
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
