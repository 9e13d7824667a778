// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder_reply.h"

#include <QStringDecoder>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

#include "shapes/text.h"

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
// encodeFailureLine and parseFailureLine both search this table, so a failure found on the
// editor's side, such as Missing, encodes to nothing and never parses.
constexpr FailureName kHelperFailures[] = {
    {Failure::CannotOpen, "cannot-open"}, {Failure::ReadError, "read-error"},
    {Failure::Damaged, "damaged"},        {Failure::Truncated, "truncated"},
    {Failure::TooLarge, "too-large"},     {Failure::FileTooLarge, "file-too-large"},
    {Failure::NoMemory, "no-memory"},     {Failure::Refused, "refused"},
};

constexpr char kFailurePrefix[] = "laserpic-decoder: failure ";

// A name exactly as shapes::characterName words a character, and no other
// text: the names reach the user's screen.
bool isCharacterName(const QString& name) {
  const qsizetype at = name.lastIndexOf(QLatin1String("U+"));
  if (at < 0) return false;
  QStringView code = QStringView(name).mid(at + 2);
  if (code.endsWith(u')')) code.chop(1);
  bool number = false;
  const uint c = code.toUInt(&number, 16);
  return number && c <= 0x10FFFF && shapes::characterName(char32_t(c)) == name;
}

}  // namespace

// "jpg" is the one alias; every other suffix is lowercased and looked up in kFormats, so "PNG"
// gives Png.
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
  // The threshold is written as given; decodeDrawingReply refuses anything above 255.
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
  // The shortest valid reply is the magic and three header words, 20 bytes, which is an empty
  // drawing.
  if (reply.size() > kMaxDrawingReplySize || reply.size() < kDrawingMagicSize + 12) return std::nullopt;
  if (std::memcmp(reply.constData(), kDrawingMagic, kDrawingMagicSize) != 0) return std::nullopt;
  const auto* data = reinterpret_cast<const uchar*>(reply.constData());
  qsizetype at = kDrawingMagicSize;
  // word reads without its own bounds check, so each read is preceded by a check of left().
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
  // Each stroke needs at least 8 bytes, so a forged count cannot reserve more strokes than the
  // bytes could hold: 100 bytes left allow at most 12.
  if (threshold > 255 || inverted > 1 || strokes > quint32(left() / 8)) return std::nullopt;
  out.threshold = int(threshold);
  out.inverted = inverted == 1;
  out.drawing.reserve(strokes);
  for (quint32 s = 0; s < strokes; ++s) {
    if (left() < 8) return std::nullopt;
    const quint32 points = word();
    const quint32 closed = word();
    // Each point takes 16 bytes, so this bound keeps the point loop inside the data before
    // anything is reserved.
    if (closed > 1 || points > quint32(left() / 16)) return std::nullopt;
    shapes::Stroke stroke;
    stroke.closed = closed == 1;
    stroke.points.reserve(points);
    for (quint32 i = 0; i < points; ++i, at += 16) {
      const double x = std::bit_cast<double>(qFromLittleEndian<quint64>(data + at));
      const double y = std::bit_cast<double>(qFromLittleEndian<quint64>(data + at + 8));
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // refused; infinities exceed the bound.
      if (!(std::abs(x) <= kMostDrawingCoordinate && std::abs(y) <= kMostDrawingCoordinate))
        return std::nullopt;
      stroke.points.emplace_back(x, y);
    }
    out.drawing.push_back(std::move(stroke));
  }
  // Any trailing byte rejects the whole reply.
  if (left() != 0) return std::nullopt;
  return out;
}

QByteArray encodeTextReply(const TextReply& reply) {
  QByteArray out(kTextMagic, kTextMagicSize);
  char bytes[8];
  qToLittleEndian<quint64>(std::bit_cast<quint64>(reply.capHeight), bytes);
  out.append(bytes, 8);
  qToLittleEndian<quint32>(quint32(reply.missing.size()), bytes);
  out.append(bytes, 4);
  for (const QString& name : reply.missing) {
    const QByteArray utf8 = name.toUtf8();
    qToLittleEndian<quint32>(quint32(utf8.size()), bytes);
    out.append(bytes, 4);
    out.append(utf8);
  }
  // The drawing part always carries threshold 0 and not inverted, which decodeTextReply requires.
  return out + encodeDrawingReply({reply.drawing, 0, false});
}

std::optional<TextReply> decodeTextReply(const QByteArray& reply) {
  // The shortest valid text reply is the magic, the 8-byte cap height and the 4-byte count; the
  // drawing's own minimum is checked later.
  if (reply.size() > kMaxDrawingReplySize || reply.size() < kTextMagicSize + 12) return std::nullopt;
  if (std::memcmp(reply.constData(), kTextMagic, kTextMagicSize) != 0) return std::nullopt;
  const auto* data = reinterpret_cast<const uchar*>(reply.constData());
  qsizetype at = kTextMagicSize;
  TextReply out;
  out.capHeight = std::bit_cast<double>(qFromLittleEndian<quint64>(data + at));
  const quint32 missing = qFromLittleEndian<quint32>(data + at + 8);
  at += 12;
  // The negated form rejects a NaN cap height as well as negative or oversized ones.
  if (!(out.capHeight >= 0 && out.capHeight <= kMostDrawingCoordinate) ||
      missing > quint32(shapes::kMaxTextLength))
    return std::nullopt;
  for (quint32 i = 0; i < missing; ++i) {
    if (reply.size() - at < 4) return std::nullopt;
    const quint32 size = qFromLittleEndian<quint32>(data + at);
    at += 4;
    // Each name must be 1 to kMostNameBytes bytes and lie wholly inside the reply before it is
    // decoded.
    if (size < 1 || size > quint32(kMostNameBytes) || reply.size() - at < qsizetype(size))
      return std::nullopt;
    // A byte-order mark is kept, so that it fails the check of the name.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // A fresh stateless decoder per name keeps one name's bytes from affecting the next; hasError
    // catches bytes that are not valid UTF-8.
    const QString name = utf8(QByteArrayView(reply.constData() + at, size));
    if (utf8.hasError() || !isCharacterName(name)) return std::nullopt;
    out.missing << name;
    at += size;
  }
  // The rest goes to decodeDrawingReply, which also enforces its size bounds and that nothing
  // follows the drawing.
  std::optional<DrawingReply> drawing = decodeDrawingReply(reply.mid(at));
  if (!drawing || drawing->threshold != 0 || drawing->inverted) return std::nullopt;
  out.drawing = std::move(drawing->drawing);
  return out;
}

QByteArray encodeRefusalLine(const QString& words) {
  QString oneLine = words;
  // The parser reads only up to the first newline after the prefix, so newlines in the words would
  // cut them short.
  oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // The leading newline puts the prefix at the start of a line even when earlier library output
  // did not end with one.
  return QByteArray("\n") + kFailurePrefix + "refused " + oneLine.toUtf8() + '\n';
}

QByteArray encodeFailureLine(Failure failure, QSize size) {
  for (const FailureName& f : kHelperFailures) {
    if (f.failure != failure) continue;
    QByteArray line = QByteArray("\n") + kFailurePrefix + f.token;
    // The size is appended only for TooLarge and only when valid, giving for example "too-large
    // 30000 20000".
    if (failure == Failure::TooLarge && size.isValid())
      line += ' ' + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height());
    return line + '\n';
  }
  return {};
}

// Searches backward and skips any occurrence of the prefix not at the start of text or just after
// a newline, so the last such line wins.
HelperFailure parseFailureLine(const QByteArray& standardError) {
  // Only at the start of a line: a refusal's words may quote the document,
  // and the document may hold anything.
  qsizetype at = standardError.lastIndexOf(kFailurePrefix);
  while (at > 0 && standardError[at - 1] != '\n') at = standardError.lastIndexOf(kFailurePrefix, at - 1);
  if (at < 0) return {};
  // The line is taken from just after the prefix up to the next newline, if any.
  QByteArray line = standardError.mid(at + qsizetype(std::strlen(kFailurePrefix)));
  const qsizetype end = line.indexOf('\n');
  if (end >= 0) line.truncate(end);
  const QList<QByteArray> words = line.trimmed().split(' ');
  for (const FailureName& f : kHelperFailures) {
    if (words.value(0) != f.token) continue;
    HelperFailure result{f.failure, {}, {}};
    if (f.failure == Failure::Refused)
      result.words = QString::fromUtf8(line.mid(qsizetype(std::strlen("refused")))).trimmed();
    // The size is kept only for exactly two positive numbers; "too-large 0 5" still reports
    // TooLarge, with an empty size.
    if (f.failure == Failure::TooLarge && words.size() == 3) {
      bool wideOk = false;
      bool highOk = false;
      const int w = words[1].toInt(&wideOk);
      const int h = words[2].toInt(&highOk);
      if (wideOk && highOk && w > 0 && h > 0) result.size = QSize(w, h);
    }
    return result;
  }
  // An unknown token, or no qualifying line, gives None.
  return {};
}

}  // namespace laserpic::decoder
