// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// ILDA laser show files: one frame in, one figure out. Bytes only; the file
// system is figure_files' business.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "model/figure_model.h"
#include "shapes/drawing.h"

namespace laserpic::shapes::ilda {

// 2D true colour: what every current player reads.
inline constexpr int kDefaultFormat = 5;

// The frame formats we write: 0 (3D indexed), 1 (2D indexed), 4 (3D true
// colour) and 5 (2D true colour).
bool isWritableFormat(int format);

struct FrameResult {
  bool ok = false;
  QString error;  // in Russian, one line, when !ok
  int frameCount = 0;
  // The frame in field units (Y down), one stroke per run of drawn moves:
  // the beam goes to each record with that record's status, and from the
  // last record back to the first with the first one's.
  Drawing drawing;
  // Set when the frame is a closed path of 256 points as we write it (257
  // records, all lit, the last repeating the first): then x and y hold those
  // points exactly, so that a round trip through ILDA changes nothing.
  bool exact = false;
  model::PointArray x{};
  model::PointArray y{};
};

// Where readFrame takes its bytes from: how many there are, fixed for the
// whole read, and stretches of them on demand. A file is so read a header
// and a frame at a time, never held or mapped whole.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual qint64 size() const = 0;
  // Puts the `length` bytes at `offset` (within size()) into *out; false
  // when they cannot be had, with the reason in error().
  virtual bool read(qint64 offset, qsizetype length, QByteArray* out) = 0;
  // In Russian, one line, after a failed read.
  virtual QString error() const = 0;
};

// Reads frame `frame` (counting from 1) of an ILDA file. Formats 0, 1, 4
// and 5 are frames, palettes (2) only tell which indexed colours are black
// (dark), and a section of 0 records
// ends the file. The whole section structure is checked, whichever frame is
// chosen; only the chosen frame's points are kept. A failed read of the
// source ends it with the source's reason.
FrameResult readFrame(ByteSource& source, int frame);
FrameResult readFrame(QByteArrayView bytes, int frame);

// One frame holding the closed figure (its 256 points, then the first point
// again, all lit and white) and the end section. `name` becomes the frame
// name, cut or padded with blanks to 8 characters. `format` must be writable.
QByteArray writeFigure(const model::PointArray& x, const model::PointArray& y, const QString& name,
                       int format = kDefaultFormat);

}  // namespace laserpic::shapes::ilda
