// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <potracelib.h>

namespace laserpic::shapes {
namespace {

// A field unit, in pixels of the traced picture: the fitter puts the
// longer side onto 251 units.
constexpr double kFieldSpan = 251.0;
// Rows converted at a time: at most about this many bytes of ARGB, so that
// even a very wide picture is read in bounded memory.
constexpr qint64 kBandBytes = 4 * 1024 * 1024;

// The picture in grey, transparent pixels blended into the background.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Averages every block of source pixels that falls on one grey pixel, a band
// of rows at a time, so that memory stays bounded by the grey image.
GreyImage toGrey(const QImage& image, std::uint8_t background, int largestSide) {
  const int w = image.width(), h = image.height();
  const double scale = std::min(1.0, double(largestSide) / std::max(w, h));
  GreyImage grey;
  grey.width = std::max(1, static_cast<int>(std::lround(w * scale)));
  grey.height = std::max(1, static_cast<int>(std::lround(h * scale)));
  grey.pixels.resize(size_t(grey.width) * grey.height);

  std::vector<int> column(w);
  for (int x = 0; x < w; ++x) column[x] = static_cast<int>(qint64(x) * grey.width / w);
  std::vector<std::uint64_t> sum(grey.width);
  std::vector<std::uint32_t> count(grey.width);
  const int band = static_cast<int>(std::clamp<qint64>(kBandBytes / (qint64(w) * 4), 1, h));
  int row = -1;  // the grey row being summed
  auto flush = [&] {
    if (row < 0) return;
    std::uint8_t* out = grey.pixels.data() + size_t(row) * grey.width;
    for (int x = 0; x < grey.width; ++x)
      out[x] = count[x] ? static_cast<std::uint8_t>(sum[x] / count[x]) : background;
    std::fill(sum.begin(), sum.end(), 0);
    std::fill(count.begin(), count.end(), 0);
  };
  // 32-bit and grey pictures are read in place; other formats are
  // converted a band of rows at a time.
  const QImage::Format format = image.format();
  const bool inPlace = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                       format == QImage::Format_Grayscale8;
  for (int y0 = 0; y0 < h; y0 += band) {
    const int rowsHere = std::min(band, h - y0);
    const QImage rows =
        inPlace ? QImage() : image.copy(0, y0, w, rowsHere).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rowsHere; ++y) {
      const int target = static_cast<int>(qint64(y0 + y) * grey.height / h);
      if (target != row) {
        flush();
        row = target;
      }
      if (format == QImage::Format_Grayscale8) {
        // qGray of an equal red, green and blue is that level.
        const std::uint8_t* line = image.constScanLine(y0 + y);
        for (int x = 0; x < w; ++x) {
          sum[column[x]] += line[x];
          ++count[column[x]];
        }
        continue;
      }
      const QRgb* line =
          reinterpret_cast<const QRgb*>(inPlace ? image.constScanLine(y0 + y) : rows.constScanLine(y));
      if (format == QImage::Format_RGB32) {
        for (int x = 0; x < w; ++x) {
          sum[column[x]] += qGray(line[x]);
          ++count[column[x]];
        }
        continue;
      }
      for (int x = 0; x < w; ++x) {
        const int a = qAlpha(line[x]);
        // Opaque pixels skip the blend, whose result would be their grey.
        sum[column[x]] += a == 255 ? qGray(line[x]) : (qGray(line[x]) * a + background * (255 - a)) / 255;
        ++count[column[x]];
      }
    }
  }
  flush();
  return grey;
}

// Otsu's method: the split of the histogram into dark and light that
// leaves the two classes as tight as they can be. Returns the first light
// level, or -1 when the picture has a single level.
int otsuThreshold(const std::array<std::uint64_t, 256>& histogram) {
  double total = 0, weighted = 0;
  int levels = 0;
  for (int i = 0; i < 256; ++i) {
    total += double(histogram[i]);
    weighted += double(i) * double(histogram[i]);
    levels += histogram[i] > 0;
  }
  if (levels < 2) return -1;
  double darkCount = 0, darkWeighted = 0, best = -1;
  int split = -1;
  for (int t = 0; t < 255; ++t) {
    darkCount += double(histogram[t]);
    darkWeighted += double(t) * double(histogram[t]);
    const double lightCount = total - darkCount;
    if (darkCount == 0 || lightCount == 0) continue;
    const double dark = darkWeighted / darkCount;
    const double light = (weighted - darkWeighted) / lightCount;
    const double between = darkCount * lightCount * (dark - light) * (dark - light);
    if (between > best) {
      best = between;
      split = t;
    }
  }
  return split + 1;
}

std::array<std::uint64_t, 256> histogramOf(const GreyImage& grey) {
  std::array<std::uint64_t, 256> histogram{};
  for (std::uint8_t v : grey.pixels) ++histogram[v];
  return histogram;
}

// Whether most of the picture's edge is darker than the threshold: a
// light picture on a dark ground.
bool darkGround(const GreyImage& grey, int threshold) {
  size_t dark = 0, edge = 0;
  auto count = [&](int x, int y) {
    dark += grey.pixels[size_t(y) * grey.width + x] < threshold;
    ++edge;
  };
  for (int x = 0; x < grey.width; ++x) {
    count(x, 0);
    if (grey.height > 1) count(x, grey.height - 1);
  }
  for (int y = 1; y + 1 < grey.height; ++y) {
    count(0, y);
    if (grey.width > 1) count(grey.width - 1, y);
  }
  return dark * 2 > edge;
}

struct BitmapDeleter {
  void operator()(potrace_bitmap_t* b) const {
    if (b) std::free(b->map);
    delete b;
  }
};
struct ParamDeleter {
  void operator()(potrace_param_t* p) const { potrace_param_free(p); }
};
struct StateDeleter {
  void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};

constexpr int kWordBits = static_cast<int>(sizeof(potrace_word) * 8);

// Pictures with more edges than this are traced at a lower resolution;
// a page of small print at full size has about 330 000.
constexpr qint64 kMostEdges = 600000;
// Never lower than this on the longer side.
constexpr int kLeastSide = 256;

// Curves become lines at most this far from them, in field units.
constexpr double kFlatness = 0.2;

void flattenCurve(const potrace_curve_t& curve, double tolerance, QPointF scale, Stroke* out) {
  auto at = [&](const potrace_dpoint_t& p) { return QPointF(p.x * scale.x(), p.y * scale.y()); };
  QPointF from = at(curve.c[curve.n - 1][2]);
  for (int i = 0; i < curve.n; ++i) {
    const auto& c = curve.c[i];
    if (curve.tag[i] == POTRACE_CORNER) {
      out->points.push_back(at(c[1]));
      out->points.push_back(at(c[2]));
    } else {
      const QPointF p1 = at(c[0]), p2 = at(c[1]), p3 = at(c[2]);
      // Enough pieces that no chord strays further than the tolerance.
      const QPointF d1 = from - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
      const double bend = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
      const int pieces = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * bend / tolerance))), 1, 64);
      for (int k = 1; k <= pieces; ++k) {
        const double t = double(k) / pieces, u = 1 - t;
        out->points.push_back(u * u * u * from + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
      }
    }
    from = out->points.back();
  }
}

// The pixels to trace as potrace's bitmap, and how busy they are.
struct Ink {
  std::unique_ptr<potrace_bitmap_t, BitmapDeleter> bitmap;
  qint64 edges = 0;  // neighbouring pixel pairs with ink on one side only
  int threshold = 0;
  bool inverted = false;
  QString error;
};

Ink inkOf(const QImage& image, const TraceOptions& options, int largestSide) {
  Ink out;
  // What is not traced is background, so transparency joins it.
  bool invert = options.invert;
  GreyImage grey = toGrey(image, invert ? 0 : 255, largestSide);
  int threshold = options.threshold < 0 ? otsuThreshold(histogramOf(grey)) : options.threshold;
  if (threshold < 0) {
    out.error = QStringLiteral("Обводить нечего: картинка вся одного цвета");
    return out;
  }
  if (options.invertDarkGround && !invert && darkGround(grey, threshold)) {
    invert = true;
    if (image.hasAlphaChannel()) {
      grey = toGrey(image, 0, largestSide);
      if (options.threshold < 0) threshold = std::max(0, otsuThreshold(histogramOf(grey)));
    }
  }
  out.threshold = threshold;
  out.inverted = invert;

  out.bitmap.reset(new potrace_bitmap_t{});
  potrace_bitmap_t& b = *out.bitmap;
  b.w = grey.width;
  b.h = grey.height;
  b.dy = (grey.width + kWordBits - 1) / kWordBits;
  b.map = static_cast<potrace_word*>(std::calloc(size_t(b.dy) * grey.height, sizeof(potrace_word)));
  if (!b.map) {
    out.error = QStringLiteral("Не хватило памяти, чтобы обвести картинку");
    return out;
  }
  size_t inked = 0;
  std::vector<char> above(grey.width, 0), here(grey.width, 0);
  for (int y = 0; y < grey.height; ++y) {
    const std::uint8_t* line = grey.pixels.data() + size_t(y) * grey.width;
    potrace_word* words = b.map + size_t(y) * b.dy;
    for (int x = 0; x < grey.width; ++x) {
      here[x] = (line[x] < threshold) != invert;
      if (x > 0) out.edges += here[x] != here[x - 1];
      if (y > 0) out.edges += here[x] != above[x];
      if (!here[x]) continue;
      words[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
      ++inked;
    }
    std::swap(above, here);
  }
  if (inked == 0 || inked == grey.pixels.size())
    out.error = QStringLiteral("Обводить нечего: при пороге %1 картинка вся одного цвета").arg(threshold);
  return out;
}

}  // namespace

TraceResult traceImage(const QImage& image, const TraceOptions& options) {
  TraceResult result;
  if (image.isNull()) {
    result.error = QStringLiteral("Картинки нет: обводить нечего");
    return result;
  }
  if (options.threshold < -1 || options.threshold > 255) {
    result.error = QStringLiteral("Порог должен быть от 0 до 255");
    return result;
  }
  // A busy picture (a photo, a fine pattern) is traced at a lower
  // resolution, where it has fewer edges: tracing time grows with them,
  // and 256 points could not follow them anyway.
  Ink ink;
  int side = kTraceLargestSide;
  for (bool reduced = false;; reduced = true) {
    ink = inkOf(image, options, side);
    if (!ink.error.isEmpty()) {
      // Only a fine pattern turns into one flat colour when made smaller.
      result.error = reduced ? QStringLiteral("Обводить нечего: на картинке только мелкий узор") : ink.error;
      return result;
    }
    const int longer = std::max(ink.bitmap->w, ink.bitmap->h);
    if (ink.edges <= kMostEdges || longer <= kLeastSide) break;
    side = longer / 2;
  }
  result.threshold = ink.threshold;
  result.inverted = ink.inverted;

  std::unique_ptr<potrace_param_t, ParamDeleter> param(potrace_param_default());
  if (!param) {
    result.error = QStringLiteral("Не хватило памяти, чтобы обвести картинку");
    return result;
  }
  // Specks smaller than a field unit square could not be seen on the device.
  const double unit = std::max(ink.bitmap->w, ink.bitmap->h) / kFieldSpan;
  param->turdsize = std::max(2, static_cast<int>(unit * unit));
  std::unique_ptr<potrace_state_t, StateDeleter> state(potrace_trace(param.get(), ink.bitmap.get()));
  if (!state || state->status != POTRACE_STATUS_OK) {
    result.error = QStringLiteral("Не хватило памяти, чтобы обвести картинку");
    return result;
  }

  // Back to pixels of the picture as given.
  const QPointF scale(double(image.width()) / ink.bitmap->w, double(image.height()) / ink.bitmap->h);
  for (const potrace_path_t* p = state->plist; p; p = p->next) {
    if (p->curve.n <= 0) continue;
    Stroke s;
    s.closed = true;
    flattenCurve(p->curve, kFlatness * unit * std::max(scale.x(), scale.y()), scale, &s);
    result.drawing.push_back(std::move(s));
  }
  if (result.drawing.empty()) {
    result.error = QStringLiteral("Обводить нечего: на картинке только мелкие точки");
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace laserpic::shapes
