// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace_grey.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace laserpic::shapes {
namespace {

// Rows converted at a time for formats read through a copy: at most about
// this many bytes of ARGB, so that even a very wide picture is read in
// bounded memory.
constexpr qint64 kBandBytes = 4 * 1024 * 1024;

// A pixel's grey blended into a ground: opaque pixels skip the blend, whose
// result would be their grey.
inline std::uint8_t blended(QRgb c, int ground) {
  const int a = qAlpha(c);
  return std::uint8_t(a == 255 ? qGray(c) : (qGray(c) * a + ground * (255 - a)) / 255);
}

// Eight bytes of a row of bits from byte `at` on, the first in the top bits;
// bytes past `end` read as clear.
inline std::uint64_t bigEndianWord(const std::uint8_t* row, int at, int end) {
  std::uint64_t w = 0;
  if (at + 8 <= end) {
    std::memcpy(&w, row + at, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
  }
  for (int i = 0; i < 8; ++i) w = (w << 8) | (at + i < end ? row[at + i] : 0);
  return w;
}

}  // namespace

TraceReader::TraceReader(QSize size, RowKind kind, const QList<QRgb>& colours, int largestSide)
    : mSize(size), mKind(kind) {
  const int w = std::max(1, size.width()), h = std::max(1, size.height());
  mSize = QSize(w, h);
  const double scale = std::min(1.0, double(largestSide) / std::max(w, h));
  TracePlane& plane = mPicture.plane;
  mPicture.source = mSize;
  plane.width = std::max(1, static_cast<int>(std::lround(w * scale)));
  plane.height = std::max(1, static_cast<int>(std::lround(h * scale)));
  mReduce = plane.width != w || plane.height != h;

  QList<QRgb> table = colours;
  if (kind == RowKind::Mono && table.size() < 2) table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  // As Qt turns indexed pictures into 32 bits: no table is a grey ramp, and
  // indices past the table are opaque black.
  if (kind == RowKind::Indexed && table.isEmpty())
    for (int i = 0; i < 256; ++i) table.append(qRgb(i, i, i));
  if (kind == RowKind::Indexed)
    while (table.size() < 256) table.append(qRgb(0, 0, 0));
  for (int i = 0; i < std::min<qsizetype>(256, table.size()); ++i) {
    mGrey[0][i] = blended(table[i], 255);
    mGrey[1][i] = blended(table[i], 0);
    mAlpha = mAlpha || qAlpha(table[i]) != 255;
  }
  if (kind == RowKind::Argb) mAlpha = true;

  if (kind == RowKind::Mono && !mReduce) {
    plane.wordsPerRow = (w + 63) / 64;
    plane.bits.assign(size_t(plane.wordsPerRow) * h, 0);
    for (int g = 0; g < 2; ++g)
      for (int b = 0; b < 2; ++b) plane.bitGrey[g][b] = mGrey[g][b];
    return;
  }
  // Rows never given stay background, as transparent pixels would.
  plane.light.assign(size_t(plane.width) * plane.height, 255);
  if (mAlpha) plane.dark.assign(plane.light.size(), 0);
  if (!mReduce) return;
  mColumn.resize(w);
  for (int x = 0; x < w; ++x) mColumn[x] = static_cast<int>(qint64(x) * plane.width / w);
  mPairs = w == 2 * plane.width;
  mStart.assign(plane.width + 1, w);
  for (int x = w - 1; x >= 0; --x) mStart[mColumn[x]] = x;
  // Mono: set pixels by grey column; others: grey sums by source column.
  const int sums = kind == RowKind::Mono ? plane.width : w;
  mSumLight.assign(size_t(sums), 0);
  if (mAlpha) mSumDark.assign(size_t(sums), 0);
  if (kind == RowKind::Mono) {
    mWhole.assign(size_t(plane.width) + 1, 0);
    mRowWords.assign(size_t(w + 63) / 64, 0);
  } else {
    mLightRow.resize(size_t(w));
    if (mAlpha) mDarkRow.resize(size_t(w));
  }
}

// The grey of a row of pixels of any kind but Mono; `dark` gets the grey on
// a dark ground when the picture has transparency. The loops are kept plain
// for the compiler to run several pixels at a time.
void TraceReader::greyRow(const void* data, std::uint8_t* __restrict light,
                          std::uint8_t* __restrict dark) const {
  const int w = mSize.width();
  const auto* __restrict bytes = static_cast<const std::uint8_t*>(data);
  const auto* __restrict rgb = static_cast<const QRgb*>(data);
  switch (mKind) {
    case RowKind::Grey:
      std::memcpy(light, bytes, size_t(w));
      break;
    case RowKind::Rgb:
      for (int x = 0; x < w; ++x) {
        // qGray, spelt out in 16 bits, where its sum fits.
        const QRgb c = rgb[x];
        const auto r = std::uint16_t((c >> 16) & 0xff), g = std::uint16_t((c >> 8) & 0xff),
                   b = std::uint16_t(c & 0xff);
        light[x] = std::uint8_t(std::uint16_t(r * 11 + g * 16 + b * 5) >> 5);
      }
      break;
    case RowKind::Argb:
      for (int x = 0; x < w; ++x) {
        light[x] = blended(rgb[x], 255);
        dark[x] = blended(rgb[x], 0);
      }
      break;
    case RowKind::Indexed:
      for (int x = 0; x < w; ++x) light[x] = mGrey[0][bytes[x]];
      if (dark)
        for (int x = 0; x < w; ++x) dark[x] = mGrey[1][bytes[x]];
      break;
    case RowKind::Mono:
      break;
  }
}

void TraceReader::addRow(const void* data) {
  if (mRow >= mSize.height()) return;
  TracePlane& plane = mPicture.plane;
  const int w = mSize.width();
  const int y = mRow++;
  if (mKind == RowKind::Mono && !mReduce) {
    const auto* row = static_cast<const std::uint8_t*>(data);
    const int bytes = (w + 7) / 8;
    std::uint64_t* out = plane.bits.data() + size_t(y) * plane.wordsPerRow;
    for (int i = 0; i < plane.wordsPerRow; ++i) out[i] = bigEndianWord(row, i * 8, bytes);
    if (w % 64) out[plane.wordsPerRow - 1] &= ~std::uint64_t(0) << (64 - w % 64);
    return;
  }
  if (!mReduce) {
    // One source pixel to one grey pixel: written straight in.
    greyRow(data, plane.light.data() + size_t(y) * w, mAlpha ? plane.dark.data() + size_t(y) * w : nullptr);
    return;
  }

  const int target = static_cast<int>(qint64(y) * plane.height / mSize.height());
  if (target != mTarget) {
    flush();
    mTarget = target;
  }
  ++mRowsHere;
  if (mKind == RowKind::Mono) {
    addMonoRow(static_cast<const std::uint8_t*>(data));
    return;
  }
  greyRow(data, mLightRow.data(), mAlpha ? mDarkRow.data() : nullptr);
  // Columns are summed down the rows first; the blocks across once a grey
  // row is done.
  const auto addInto = [w](const std::uint8_t* __restrict row, std::uint32_t* __restrict sums) {
    for (int x = 0; x < w; ++x) sums[x] += row[x];
  };
  addInto(mLightRow.data(), mSumLight.data());
  if (mAlpha) addInto(mDarkRow.data(), mSumDark.data());
}

// Counts the set pixels of every grey pixel's block by runs of set pixels:
// the grey pixels a run covers whole are only marked at its two ends, so
// blank and full stretches, most of a drawing, cost nothing per pixel.
void TraceReader::addMonoRow(const std::uint8_t* row) {
  const int w = mSize.width();
  const int bytes = (w + 7) / 8;
  const int n = int(mRowWords.size());
  for (int i = 0; i < n; ++i) mRowWords[size_t(i)] = bigEndianWord(row, i * 8, bytes);
  if (w % 64) mRowWords[size_t(n) - 1] &= ~std::uint64_t(0) << (64 - w % 64);
  // The first pixel at or after `from` that is set (or clear), or w.
  const auto next = [&](int from, bool set) {
    int i = from / 64;
    if (i >= n) return w;
    std::uint64_t word =
        (set ? mRowWords[size_t(i)] : ~mRowWords[size_t(i)]) & (~std::uint64_t(0) >> (from % 64));
    while (word == 0) {
      if (++i >= n) return w;
      word = set ? mRowWords[size_t(i)] : ~mRowWords[size_t(i)];
    }
    return std::min(w, i * 64 + __builtin_clzll(word));
  };
  std::uint32_t* ones = mSumLight.data();
  for (int from = next(0, true); from < w; from = next(from, true)) {
    const int to = next(from, false);
    const int first = mColumn[size_t(from)], last = mColumn[size_t(to) - 1];
    if (first == last) {
      ones[first] += std::uint32_t(to - from);
    } else {
      ones[first] += std::uint32_t(mStart[size_t(first) + 1] - from);
      ones[last] += std::uint32_t(to - mStart[size_t(last)]);
      ++mWhole[size_t(first) + 1];
      --mWhole[size_t(last)];
    }
    from = to;
  }
}

// Writes the grey row summed so far and clears the sums (in the same pass:
// a separate clearing would cost as much again).
void TraceReader::flush() {
  if (mTarget < 0) return;
  TracePlane& plane = mPicture.plane;
  std::uint8_t* light = plane.light.data() + size_t(mTarget) * plane.width;
  std::uint8_t* dark = mAlpha ? plane.dark.data() + size_t(mTarget) * plane.width : nullptr;
  const int* start = mStart.data();
  std::uint32_t* sumLight = mSumLight.data();
  std::uint32_t* sumDark = mSumDark.data();
  const std::uint32_t rows = std::uint32_t(mRowsHere);
  mRowsHere = 0;
  if (mKind == RowKind::Mono) {
    int* wholeRuns = mWhole.data();
    std::uint32_t whole = 0;  // rows in which the grey pixel's columns were all set
    for (int t = 0; t < plane.width; ++t) {
      const std::uint32_t columns = std::uint32_t(start[t + 1] - start[t]), n = columns * rows;
      whole += std::uint32_t(wholeRuns[t]);
      wholeRuns[t] = 0;
      // The sum of a block's greys from how many of its pixels are set.
      const std::uint32_t set = sumLight[t] + whole * columns, clear = n - set;
      sumLight[t] = 0;
      if (set == 0 || clear == 0) {
        light[t] = mGrey[0][set != 0];
        if (dark) dark[t] = mGrey[1][set != 0];
        continue;
      }
      light[t] = std::uint8_t((clear * mGrey[0][0] + set * mGrey[0][1]) / n);
      if (dark) dark[t] = std::uint8_t((clear * mGrey[1][0] + set * mGrey[1][1]) / n);
    }
    wholeRuns[plane.width] = 0;
    return;
  }
  const auto blocks = [&](std::uint32_t* sums, std::uint8_t* out) {
    if (mPairs) {
      // Halving, the commonest reduction, in a loop the compiler can widen.
      const std::uint32_t n = 2 * rows;
      if ((n & (n - 1)) == 0) {
        const int shift = std::countr_zero(n);
        for (int t = 0; t < plane.width; ++t) {
          out[t] = std::uint8_t((sums[2 * t] + sums[2 * t + 1]) >> shift);
          sums[2 * t] = sums[2 * t + 1] = 0;
        }
        return;
      }
      for (int t = 0; t < plane.width; ++t) {
        out[t] = std::uint8_t((sums[2 * t] + sums[2 * t + 1]) / n);
        sums[2 * t] = sums[2 * t + 1] = 0;
      }
      return;
    }
    for (int t = 0, x = 0; t < plane.width; ++t) {
      std::uint32_t sum = 0;
      for (; x < start[t + 1]; ++x) {
        sum += sums[x];
        sums[x] = 0;
      }
      out[t] = std::uint8_t(sum / (std::uint32_t(start[t + 1] - start[t]) * rows));
    }
  };
  blocks(sumLight, light);
  if (dark) blocks(sumDark, dark);
}

TracePicture TraceReader::finish() {
  flush();
  mTarget = -1;
  return std::move(mPicture);
}

TracePicture readForTrace(const QImage& image, int largestSide) {
  const int w = image.width(), h = image.height();
  RowKind kind = RowKind::Argb;
  QImage::Format readAs = QImage::Format_ARGB32;
  switch (image.format()) {
    case QImage::Format_Grayscale8:
      kind = RowKind::Grey;
      break;
    case QImage::Format_RGB32:
      kind = RowKind::Rgb;
      break;
    case QImage::Format_ARGB32:
      kind = RowKind::Argb;
      break;
    case QImage::Format_Indexed8:
      kind = RowKind::Indexed;
      break;
    case QImage::Format_Mono:
      kind = RowKind::Mono;
      break;
    case QImage::Format_MonoLSB:
      kind = RowKind::Mono;
      readAs = QImage::Format_Mono;
      break;
    default:
      break;
  }
  const bool inPlace = image.format() == QImage::Format_Grayscale8 ||
                       image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                       image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono;
  TraceReader reader(image.size(), kind, image.colorTable(), largestSide);
  if (inPlace) {
    for (int y = 0; y < h; ++y) reader.addRow(image.constScanLine(y));
    return reader.finish();
  }
  const int band = static_cast<int>(std::clamp<qint64>(kBandBytes / (qint64(w) * 4), 1, h));
  for (int y0 = 0; y0 < h; y0 += band) {
    const int rows = std::min(band, h - y0);
    const QImage part = image.copy(0, y0, w, rows).convertToFormat(readAs);
    for (int y = 0; y < rows; ++y) reader.addRow(part.constScanLine(y));
  }
  return reader.finish();
}

TracePicture reducedPicture(const TracePicture& picture, int largestSide) {
  const TracePlane& from = picture.plane;
  const QSize size(from.width, from.height);
  auto reduce = [&](const std::vector<std::uint8_t>& grey) {
    TraceReader reader(size, RowKind::Grey, {}, largestSide);
    for (int y = 0; y < from.height; ++y) reader.addRow(grey.data() + size_t(y) * from.width);
    return reader.finish();
  };
  TracePicture out;
  if (from.isBits()) {
    // The two colours as they read on each ground.
    TraceReader reader(size, RowKind::Mono, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, largestSide);
    std::vector<std::uint8_t> row(size_t(from.wordsPerRow) * 8);
    for (int y = 0; y < from.height; ++y) {
      const std::uint64_t* words = from.bits.data() + size_t(y) * from.wordsPerRow;
      for (int i = 0; i < from.wordsPerRow; ++i)
        for (int b = 0; b < 8; ++b) row[size_t(i) * 8 + b] = std::uint8_t(words[i] >> (56 - 8 * b));
      reader.addRow(row.data());
    }
    out = reader.finish();
    // Set bits counted as white; each ground's grey is the share of each
    // colour's grey.
    TracePlane& plane = out.plane;
    std::vector<std::uint8_t> light(plane.light.size()), dark;
    if (from.hasDark()) dark.resize(plane.light.size());
    for (size_t i = 0; i < light.size(); ++i) {
      const int share = plane.light[i];  // 255 where every pixel is set
      light[i] = std::uint8_t((from.bitGrey[0][0] * (255 - share) + from.bitGrey[0][1] * share) / 255);
      if (!dark.empty())
        dark[i] = std::uint8_t((from.bitGrey[1][0] * (255 - share) + from.bitGrey[1][1] * share) / 255);
    }
    plane.light = std::move(light);
    plane.dark = std::move(dark);
  } else {
    out = reduce(from.light);
    if (!from.dark.empty()) out.plane.dark = reduce(from.dark).plane.light;
  }
  out.source = picture.source;
  return out;
}

}  // namespace laserpic::shapes
