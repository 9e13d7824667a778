// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A picture as the tracer keeps it: grey, at most a given side, read from
// rows of any of the usual pixel kinds as they come, so that a decoder can
// hand rows over while it decodes and no picture larger than the grey is
// ever needed. 1-bit pictures that need no reduction keep their bits.
#include <QImage>
#include <QList>
#include <QSize>

#include <cstdint>
#include <vector>

#include "shapes/trace_options.h"

namespace laserpic::shapes {

struct TracePlane {
  int width = 0;
  int height = 0;
  // Grey, a byte a pixel, rows without padding. `light` has transparency
  // blended into white, `dark` into black; `dark` is empty when the picture
  // has no transparency, and `light` serves for both.
  std::vector<std::uint8_t> light;
  std::vector<std::uint8_t> dark;
  // A 1-bit picture read at its own size: `wordsPerRow` 64-bit words a row,
  // the leftmost pixel in the most significant bit, padding bits clear;
  // `bitGrey[dark ground][bit]` is the grey of each of the two colours.
  // Empty for grey planes.
  std::vector<std::uint64_t> bits;
  int wordsPerRow = 0;
  std::uint8_t bitGrey[2][2] = {{0, 0}, {0, 0}};

  bool isBits() const { return !bits.empty(); }
  bool hasDark() const {
    return isBits() ? bitGrey[1][0] != bitGrey[0][0] || bitGrey[1][1] != bitGrey[0][1] : !dark.empty();
  }
};

struct TracePicture {
  QSize source;  // the picture's own size: the drawing comes in its pixels
  TracePlane plane;
};

// What rows a reader takes.
enum class RowKind {
  Grey,     // a byte a pixel
  Rgb,      // QRgb, opaque
  Argb,     // QRgb with alpha, not premultiplied
  Indexed,  // a byte a pixel into the colour table
  Mono,     // a bit a pixel, most significant first, into a table of two colours
};

// Averages every block of source pixels that falls on one grey pixel as the
// rows come, keeping one row of sums: the memory is the grey's.
class TraceReader {
 public:
  // `colours` is the table of Indexed and Mono rows (a Mono table shorter
  // than two counts as black and white).
  TraceReader(QSize size, RowKind kind, const QList<QRgb>& colours = {}, int largestSide = kTraceLargestSide);

  // The next row from the top, `size.width()` pixels of the kind given.
  void addRow(const void* row);
  int rowsRead() const { return mRow; }
  // The grey once every row was given (rows not given stay background).
  TracePicture finish();

 private:
  void greyRow(const void* row, std::uint8_t* light, std::uint8_t* dark) const;
  void addMonoRow(const std::uint8_t* row);
  void flush();

  QSize mSize;
  RowKind mKind;
  bool mAlpha = false;
  bool mReduce = false;
  bool mPairs = false;  // every grey pixel two source columns wide
  int mRow = 0;
  int mTarget = -1;   // the grey row being summed
  int mRowsHere = 0;  // source rows summed into it
  TracePicture mPicture;
  std::uint8_t mGrey[2][256] = {};                 // the table's grey on each ground
  std::vector<int> mColumn;                        // source column -> grey column
  std::vector<int> mStart;                         // grey column -> its first source column
  std::vector<std::uint32_t> mSumLight, mSumDark;  // see the constructor
  std::vector<std::uint8_t> mLightRow, mDarkRow;   // a source row in grey
  std::vector<int> mWhole;                         // Mono: runs covering grey pixels whole
  std::vector<std::uint64_t> mRowWords;            // Mono: a source row as words
};

// Reads a picture a band of rows at a time; the formats above are read in
// place, others converted a band at a time.
TracePicture readForTrace(const QImage& image, int largestSide = kTraceLargestSide);

// The picture averaged down to at most `largestSide` a side.
TracePicture reducedPicture(const TracePicture& picture, int largestSide);

}  // namespace laserpic::shapes
