// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the editor asks of the decoder helper and what the helper answers.
// Shared by both sides, so that they cannot drift apart.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

#include "shapes/drawing.h"

namespace laserpic::decoder {

enum class PictureFormat { Bmp, Ico, Jpeg, Png, Wmf, Emf };

// The format is chosen by the file's extension alone: a .bmp holding a PNG
// is refused, as the picture dialog promised a bitmap.
std::optional<PictureFormat> formatForSuffix(const QString& suffix);
// The format's name on the helper's command line ("bmp", "jpeg", ...).
QByteArray formatToken(PictureFormat format);
std::optional<PictureFormat> formatFromToken(const QByteArray& token);
bool isMetafile(PictureFormat format);

// Why a picture did not load. The helper reports the first group; the
// editor finds the others itself.
enum class Failure {
  None,
  // From the helper.
  CannotOpen,
  ReadError,
  Damaged,
  Truncated,
  TooLarge,      // the header announces more pixels than anyone draws over
  FileTooLarge,  // a metafile beyond the size the helper reads
  NoMemory,
  Refused,  // an SVG document or a trace refused, with the reader's own words
  // From the editor's side.
  Missing,
  UnknownType,
  TimedOut,
  OutputTooLarge,
  HelperMissing,
  HelperCrashed,
  HelperFailed,
  BadReply,
  Cancelled,  // the wait ended before the helper did, as when the program quits
};

// The answer on success, on standard output: the magic text, width and
// height as little-endian 32-bit numbers, then width * height pixels as
// little-endian 32-bit ARGB values. Nothing may follow.
inline constexpr char kRasterMagic[] = "LPRASTER";
inline constexpr int kRasterMagicSize = 8;
inline constexpr int kRasterHeaderSize = kRasterMagicSize + 8;
// The largest side anyone asks for: the tracer works on 2048 pixels.
inline constexpr int kMaxRasterSide = 2048;

inline constexpr qint64 rasterReplySize(int maxSide) {
  return kRasterHeaderSize + qint64(maxSide) * maxSide * 4;
}

// encodeRasterReply and decodeRasterReply are in raster_reply.h: they need
// Qt's GUI library, which laserpic-cli does without.

// The helper's other two tasks read their input from standard input: an SVG
// document, or a picture as a raster reply. Both answer with a drawing: the
// magic text, then little-endian 32-bit numbers: the threshold a trace used
// (0 for SVG), 1 if it traced the light pixels, and the number of strokes;
// each stroke then gives its number of points, 1 if it is closed, and its
// points as pairs of little-endian IEEE doubles, x before y.
inline constexpr char kDrawingMagic[] = "LPDRAWNG";
inline constexpr int kDrawingMagicSize = 8;
// Far more than any drawing a 256-point figure is fitted from.
inline constexpr qint64 kMaxDrawingReplySize = qint64(64) * 1024 * 1024;
// The largest coordinate a drawing reply may hold, either sign. The helper
// draws an SVG page on a side of 1000 units and traces pictures of at most
// 2048 pixels; a billion leaves room for any outline off the page while no
// measure of the drawing overflows.
inline constexpr double kMostDrawingCoordinate = 1e9;

struct DrawingReply {
  shapes::Drawing drawing;
  int threshold = 0;
  bool inverted = false;
};
QByteArray encodeDrawingReply(const DrawingReply& reply);
// Checks the whole reply; nothing when anything is off, a coordinate that
// is not finite or beyond kMostDrawingCoordinate included.
std::optional<DrawingReply> decodeDrawingReply(const QByteArray& reply);

// The text task (laserpic-decoder text FAMILY, the text in UTF-8 on standard
// input) answers with the text magic, the height of a capital letter as a
// little-endian IEEE double (finite, from 0 to kMostDrawingCoordinate), the
// number of characters the font lacks as a little-endian 32-bit number (at
// most shapes::kMaxTextLength), each of them as the length in bytes of its
// name (a 32-bit number, 1 to kMostNameBytes) and the name in UTF-8, and
// last a drawing reply (threshold 0, not inverted) that ends the answer.
inline constexpr char kTextMagic[] = "LPTEXTLO";
inline constexpr int kTextMagicSize = 8;
// A name is "«X» (U+10FFFF)" at most: far less than this.
inline constexpr int kMostNameBytes = 64;

struct TextReply {
  shapes::Drawing drawing;  // the lines laid out, in font units
  double capHeight = 0;
  QStringList missing;  // the characters left out, named for the user
};
QByteArray encodeTextReply(const TextReply& reply);
// Checks the whole reply, the drawing as decodeDrawingReply does; nothing
// when anything is off, a name that is not UTF-8 included.
std::optional<TextReply> decodeTextReply(const QByteArray& reply);

// The answer on failure: exit code 1 and, as the last line on standard
// error, "laserpic-decoder: failure <reason> [<width> <height>]", or
// "laserpic-decoder: failure refused <words>" with the reader's own words
// in UTF-8. Libraries may print before it; only that line counts.
struct HelperFailure {
  Failure failure = Failure::None;  // None: no such line
  QSize size;                       // what the header announced, for TooLarge
  QString words;                    // for Refused
};
QByteArray encodeFailureLine(Failure failure, QSize size = {});
QByteArray encodeRefusalLine(const QString& words);
HelperFailure parseFailureLine(const QByteArray& standardError);

}  // namespace laserpic::decoder
