// SPDX-License-Identifier: GPL-3.0-or-later
#include "ilda.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace laserpic::shapes::ilda {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kNameSize = 8;
constexpr int kFormatAt = 7;
constexpr int kCountAt = 24;
constexpr std::uint8_t kLastPoint = 0x80;
constexpr std::uint8_t kBlanked = 0x40;
constexpr int kPaletteFormat = 2;
// White in the standard 64-colour palette that indexed players assume.
constexpr std::uint8_t kWhiteIndex = 56;
// Our closed path: every point, then the first again.
constexpr int kClosedRecords = model::kPointCount + 1;
// One field unit is this many ILDA units.
constexpr double kUnit = 256.0;

// Bytes per record, 0 for a format code we do not know.
int recordSize(int format) {
  switch (format) {
    case 0:
      return 8;
    case 1:
      return 6;
    case kPaletteFormat:
      return 3;
    case 4:
      return 10;
    case 5:
      return 8;
    default:
      return 0;
  }
}

bool is3D(int format) { return format == 0 || format == 4; }

std::uint8_t byteAt(QByteArrayView b, qsizetype at) { return static_cast<std::uint8_t>(b[at]); }
int u16At(QByteArrayView b, qsizetype at) { return (byteAt(b, at) << 8) | byteAt(b, at + 1); }
int s16At(QByteArrayView b, qsizetype at) { return static_cast<std::int16_t>(u16At(b, at)); }

// ILDA's Y points up, ours down.
QPointF toField(int x, int y) { return {model::kCentre + x / kUnit, model::kCentre - y / kUnit}; }
std::uint8_t roundToField(double v) {
  return static_cast<std::uint8_t>(std::clamp<long>(std::lround(v), 0, 255));
}

void putU16(QByteArray& out, int v) {
  out.append(static_cast<char>((v >> 8) & 0xFF));
  out.append(static_cast<char>(v & 0xFF));
}

void putHeader(QByteArray& out, int format, const QByteArray& name, int count, int frameNumber,
               int totalFrames) {
  out.append("ILDA", 4);
  out.append(3, '\0');
  out.append(static_cast<char>(format));
  out.append(name.leftJustified(kNameSize, '\0', true));
  out.append(QByteArrayLiteral("laserpic"));
  putU16(out, count);
  putU16(out, frameNumber);
  putU16(out, totalFrames);
  out.append(2, '\0');  // projector 0, reserved
}

// Frame names are plain ASCII for every player; anything else becomes '_'.
QByteArray frameName(const QString& text) {
  QByteArray out;
  for (const QChar c : text.left(kNameSize))
    out.append(c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '_');
  return out.leftJustified(kNameSize, ' ');
}

// Indices are bytes: entries past this are never looked up.
constexpr int kMostUsedEntries = 256;

// The palette that indexed frames use: the latest palette section before
// them, as players read a file from its start. `count` is 0 when the file
// has none before the frame; `entries` holds the ones an index can reach.
struct Palette {
  QByteArray entries;
  int count = 0;
};

// Whether the beam is on at a record. Black draws nothing, so a black
// record is dark whatever its status bit says. An index that no palette of
// the file names keeps its status bit: its colour is the player's business.
bool isLit(QByteArrayView b, qsizetype rec, int format, const Palette& palette) {
  const int statusAt = is3D(format) ? 6 : 4;
  if (byteAt(b, rec + statusAt) & kBlanked) return false;
  const qsizetype colour = rec + statusAt + 1;
  if (format == 4 || format == 5)
    return (byteAt(b, colour) | byteAt(b, colour + 1) | byteAt(b, colour + 2)) != 0;
  const int index = byteAt(b, colour);
  if (index >= palette.count) return true;
  const QByteArrayView p = palette.entries;
  const qsizetype entry = qsizetype(index) * recordSize(kPaletteFormat);
  return (byteAt(p, entry) | byteAt(p, entry + 1) | byteAt(p, entry + 2)) != 0;
}

// The chosen frame's records as strokes, drawn as a player draws them: the
// beam moves to each record with that record's own status, so the move into
// a dark record is dark and the move out of it into a lit one is drawn. A
// player shows the frame over and over, so the move from the last record
// back to the first is drawn when the first is lit.
void decodeFrame(QByteArrayView b, qsizetype at, int count, int format, const Palette& palette,
                 FrameResult* r) {
  const int size = recordSize(format);
  auto rawAt = [&](int i) {
    const qsizetype rec = at + qsizetype(i) * size;
    return std::pair{s16At(b, rec), s16At(b, rec + 2)};
  };
  std::vector<char> lit(size_t(count), 0);
  int firstDark = -1;
  for (int i = 0; i < count; ++i) {
    lit[size_t(i)] = isLit(b, at + qsizetype(i) * size, format, palette);
    if (!lit[size_t(i)] && firstDark < 0) firstDark = i;
  }

  Stroke stroke;
  std::pair<int, int> last;
  // Records that repeat the one before make the beam dwell, which draws
  // nothing more.
  auto add = [&](int i) {
    const std::pair<int, int> p = rawAt(i);
    if (!stroke.points.empty() && p == last) return;
    stroke.points.push_back(toField(p.first, p.second));
    last = p;
  };
  auto finish = [&] {
    if (stroke.points.empty()) return;
    // A run that comes back to its start is a loop, walked once around.
    if (stroke.points.size() >= 3 && stroke.points.front() == stroke.points.back()) {
      stroke.points.pop_back();
      stroke.closed = true;
    }
    r->drawing.push_back(std::move(stroke));
    stroke = {};
  };

  if (firstDark < 0) {
    // Every move is drawn, the one back to the first record too: one loop.
    for (int i = 0; i < count; ++i) add(i);
    if (stroke.points.size() >= 3 && stroke.points.front() == stroke.points.back()) stroke.points.pop_back();
    stroke.closed = stroke.points.size() >= 2;
    r->drawing.push_back(std::move(stroke));
  } else {
    // Starting after a dark record, no stroke runs across the start of the
    // walk: a lit first record joins the frame's last stroke to its first.
    for (int k = 1; k <= count; ++k) {
      const int i = (firstDark + k) % count;
      if (!lit[size_t(i)]) {
        finish();
        continue;
      }
      if (stroke.points.empty()) add((i + count - 1) % count);
      add(i);
    }
    finish();
    // The stroke through the first record came last; it is the frame's first.
    if (firstDark > 0) std::rotate(r->drawing.begin(), r->drawing.end() - 1, r->drawing.end());
  }

  const qsizetype lastRecord = at + qsizetype(kClosedRecords - 1) * size;
  if (count == kClosedRecords && firstDark < 0 && u16At(b, at) == u16At(b, lastRecord) &&
      u16At(b, at + 2) == u16At(b, lastRecord + 2)) {
    r->exact = true;
    for (int i = 0; i < model::kPointCount; ++i) {
      const qsizetype rec = at + qsizetype(i) * size;
      const QPointF p = toField(s16At(b, rec), s16At(b, rec + 2));
      r->x[i] = roundToField(p.x());
      r->y[i] = roundToField(p.y());
    }
  }
}

}  // namespace

bool isWritableFormat(int format) { return format == 0 || format == 1 || format == 4 || format == 5; }

FrameResult readFrame(ByteSource& source, int frame) {
  FrameResult r;
  auto fail = [&r](const QString& reason) {
    r.error = reason;
    r.drawing.clear();
    return r;
  };
  if (frame < 1) return fail(QStringLiteral("кадры нумеруются с 1, кадра %1 нет").arg(frame));
  const qint64 total = source.size();
  if (total == 0) return fail(QStringLiteral("файл пуст"));
  bool found = false;
  Palette palette;
  QByteArray head;
  QByteArray records;
  qint64 at = 0;
  while (at < total) {
    if (!source.read(at, qsizetype(std::min<qint64>(kHeaderSize, total - at)), &head))
      return fail(source.error());
    if (head.size() < 4 || std::memcmp(head.constData(), "ILDA", 4) != 0)
      return fail(at == 0 ? QStringLiteral("это не файл ILDA: в начале нет подписи «ILDA»")
                          : QStringLiteral("на байте %1 нет подписи «ILDA»: файл повреждён").arg(at));
    if (head.size() < kHeaderSize)
      return fail(QStringLiteral("заголовок раздела на байте %1 обрезан: файл кончается раньше").arg(at));
    const int format = byteAt(head, kFormatAt);
    const int count = u16At(head, kCountAt);
    if (count == 0) break;  // the end section
    const int size = recordSize(format);
    if (size == 0)
      return fail(QStringLiteral("неизвестный код формата %1 в разделе на байте %2").arg(format).arg(at));
    const qint64 recordsAt = at + kHeaderSize;
    const qint64 room = (total - recordsAt) / size;
    if (count > room)
      return fail(QStringLiteral("раздел на байте %1 обещает %2 записей, а в файле их место только для %3")
                      .arg(at)
                      .arg(count)
                      .arg(room));
    if (format == kPaletteFormat) {
      const int kept = std::min(count, kMostUsedEntries);
      if (!source.read(recordsAt, qsizetype(kept) * size, &palette.entries)) return fail(source.error());
      palette.count = count;
    } else if (++r.frameCount == frame) {
      if (!source.read(recordsAt, qsizetype(count) * size, &records)) return fail(source.error());
      decodeFrame(records, 0, count, format, palette, &r);
      found = true;
    }
    at = recordsAt + qint64(count) * size;
  }
  if (r.frameCount == 0) return fail(QStringLiteral("в файле нет ни одного кадра"));
  if (!found) return fail(QStringLiteral("кадра %1 нет, кадров в файле: %2").arg(frame).arg(r.frameCount));
  if (r.drawing.empty()) return fail(QStringLiteral("в кадре %1 нет ни одной светящейся точки").arg(frame));
  r.ok = true;
  return r;
}

FrameResult readFrame(QByteArrayView bytes, int frame) {
  class InMemory final : public ByteSource {
   public:
    explicit InMemory(QByteArrayView bytes) : mBytes(bytes) {}
    qint64 size() const override { return mBytes.size(); }
    bool read(qint64 offset, qsizetype length, QByteArray* out) override {
      *out = mBytes.sliced(qsizetype(offset), length).toByteArray();
      return true;
    }
    QString error() const override { return {}; }

   private:
    QByteArrayView mBytes;
  };
  InMemory source(bytes);
  return readFrame(source, frame);
}

QByteArray writeFigure(const model::PointArray& x, const model::PointArray& y, const QString& name,
                       int format) {
  const int size = recordSize(format);
  QByteArray out;
  out.reserve(2 * kHeaderSize + kClosedRecords * size);
  putHeader(out, format, frameName(name), kClosedRecords, 0, 1);
  for (int k = 0; k < kClosedRecords; ++k) {
    const int i = k % model::kPointCount;
    putU16(out, std::clamp((x[i] - model::kCentre) * 256, -32768, 32767));
    putU16(out, std::clamp((model::kCentre - y[i]) * 256, -32768, 32767));
    if (is3D(format)) putU16(out, 0);
    out.append(static_cast<char>(k == kClosedRecords - 1 ? kLastPoint : 0));
    if (format == 0 || format == 1) {
      out.append(static_cast<char>(kWhiteIndex));
    } else {
      out.append(3, static_cast<char>(0xFF));  // blue, green, red
    }
  }
  putHeader(out, format, {}, 0, 1, 1);
  return out;
}

}  // namespace laserpic::shapes::ilda
