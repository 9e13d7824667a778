// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The grey of a plane with transparency blended into a dark or a light
// ground.
const std::vector<std::uint8_t>& greyOf(const TracePlane& plane, bool onDark) {
  return onDark && !plane.dark.empty() ? plane.dark : plane.light;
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

// The grey levels of a plane on the given ground.
std::array<std::uint64_t, 256> histogramOf(const TracePlane& plane, bool darkGround) {
  std::array<std::uint64_t, 256> histogram{};
  if (plane.isBits()) {
    std::uint64_t set = 0;
    for (std::uint64_t w : plane.bits) set += std::popcount(w);
    histogram[plane.bitGrey[darkGround][1]] += set;
    histogram[plane.bitGrey[darkGround][0]] += std::uint64_t(plane.width) * plane.height - set;
    return histogram;
  }
  for (std::uint8_t v : greyOf(plane, darkGround)) ++histogram[v];
  return histogram;
}

// Whether most of the picture's edge is darker than the threshold: a
// light picture on a dark ground.
bool darkGround(const TracePlane& plane, bool onDark, int threshold) {
  size_t dark = 0, edge = 0;
  auto count = [&](int x, int y) {
    int v;
    if (plane.isBits()) {
      const std::uint64_t word = plane.bits[size_t(y) * plane.wordsPerRow + x / 64];
      v = plane.bitGrey[onDark][(word >> (63 - x % 64)) & 1];
    } else {
      v = greyOf(plane, onDark)[size_t(y) * plane.width + x];
    }
    dark += v < threshold;
    ++edge;
  };
  for (int x = 0; x < plane.width; ++x) {
    count(x, 0);
    if (plane.height > 1) count(x, plane.height - 1);
  }
  for (int y = 1; y + 1 < plane.height; ++y) {
    count(0, y);
    if (plane.width > 1) count(plane.width - 1, y);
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

// Rows of a 1-bit plane are potrace's rows as they are.
static_assert(sizeof(potrace_word) == sizeof(std::uint64_t));
constexpr int kWordBits = 64;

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

// The ink as potrace's rows: each pixel of a 1-bit plane is ink when its
// colour is, a grey one through a table of the 256 levels.
void packInk(const TracePlane& plane, bool onDark, int threshold, bool invert, potrace_bitmap_t& b) {
  const auto inkAt = [&](int level) { return (level < threshold) != invert; };
  const std::uint64_t padding = plane.width % kWordBits
                                    ? ~std::uint64_t(0) << (kWordBits - plane.width % kWordBits)
                                    : ~std::uint64_t(0);
  std::uint8_t table[256];
  for (int level = 0; level < 256; ++level) table[level] = inkAt(level);
  for (int y = 0; y < plane.height; ++y) {
    std::uint64_t* words = reinterpret_cast<std::uint64_t*>(b.map + size_t(y) * b.dy);
    if (plane.isBits()) {
      const bool clearInk = inkAt(plane.bitGrey[onDark][0]), setInk = inkAt(plane.bitGrey[onDark][1]);
      const std::uint64_t* bits = plane.bits.data() + size_t(y) * plane.wordsPerRow;
      for (int i = 0; i < b.dy; ++i) words[i] = (setInk ? bits[i] : 0) | (clearInk ? ~bits[i] : 0);
      words[b.dy - 1] &= padding;
      continue;
    }
    const std::uint8_t* line = greyOf(plane, onDark).data() + size_t(y) * plane.width;
    for (int i = 0, x = 0; i < b.dy; ++i) {
      std::uint64_t word = 0;
      const int end = std::min(plane.width, x + kWordBits);
      for (int at = x; at < end; ++at) word = (word << 1) | table[line[at]];
      words[i] = word << (kWordBits - (end - x));
      x = end;
    }
  }
}

// Neighbouring pixel pairs with ink on one side only, and the ink's pixels.
std::pair<qint64, qint64> edgesAndInk(const potrace_bitmap_t& b) {
  qint64 edges = 0, inked = 0;
  for (int y = 0; y < b.h; ++y) {
    const std::uint64_t* row = reinterpret_cast<const std::uint64_t*>(b.map + size_t(y) * b.dy);
    for (int i = 0; i < b.dy; ++i) {
      const std::uint64_t next = i + 1 < b.dy ? row[i + 1] : 0;
      edges += std::popcount(row[i] ^ ((row[i] << 1) | (next >> 63)));
      inked += std::popcount(row[i]);
      if (y > 0) edges += std::popcount(row[i] ^ row[i - b.dy]);
    }
    // The last pixel against the padding beyond it is no edge.
    const int last = b.w - 1;
    edges -= (row[last / kWordBits] >> (kWordBits - 1 - last % kWordBits)) & 1;
  }
  return {edges, inked};
}

Ink inkOf(const TracePlane& plane, const TraceOptions& options) {
  Ink out;
  // What is not traced is background, so transparency joins it.
  bool invert = options.invert;
  bool onDark = invert;
  int threshold = options.threshold < 0 ? otsuThreshold(histogramOf(plane, onDark)) : options.threshold;
  if (threshold < 0) {
    out.error = QStringLiteral("Обводить нечего: картинка вся одного цвета");
    return out;
  }
  if (options.invertDarkGround && !invert && darkGround(plane, onDark, threshold)) {
    invert = true;
    if (plane.hasDark()) {
      onDark = true;
      if (options.threshold < 0) threshold = std::max(0, otsuThreshold(histogramOf(plane, onDark)));
    }
  }
  out.threshold = threshold;
  out.inverted = invert;

  out.bitmap.reset(new potrace_bitmap_t{});
  potrace_bitmap_t& b = *out.bitmap;
  b.w = plane.width;
  b.h = plane.height;
  b.dy = (plane.width + kWordBits - 1) / kWordBits;
  b.map = static_cast<potrace_word*>(std::calloc(size_t(b.dy) * plane.height, sizeof(potrace_word)));
  if (!b.map) {
    out.error = QStringLiteral("Не хватило памяти, чтобы обвести картинку");
    return out;
  }
  packInk(plane, onDark, threshold, invert, b);
  qint64 inked = 0;
  std::tie(out.edges, inked) = edgesAndInk(b);
  if (inked == 0 || inked == qint64(plane.width) * plane.height)
    out.error = QStringLiteral("Обводить нечего: при пороге %1 картинка вся одного цвета").arg(threshold);
  return out;
}

}  // namespace

TraceResult traceImage(const QImage& image, const TraceOptions& options) {
  if (image.isNull()) {
    TraceResult result;
    result.error = QStringLiteral("Картинки нет: обводить нечего");
    return result;
  }
  if (options.threshold < -1 || options.threshold > 255) {
    TraceResult result;
    result.error = QStringLiteral("Порог должен быть от 0 до 255");
    return result;
  }
  return tracePicture(readForTrace(image), options);
}

TraceResult tracePicture(const TracePicture& picture, const TraceOptions& options) {
  TraceResult result;
  if (picture.source.isEmpty() || picture.plane.width < 1 || picture.plane.height < 1) {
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
  TracePicture smaller;
  const TracePlane* plane = &picture.plane;
  for (bool reduced = false;; reduced = true) {
    ink = inkOf(*plane, options);
    if (!ink.error.isEmpty()) {
      // Only a fine pattern turns into one flat colour when made smaller.
      result.error = reduced ? QStringLiteral("Обводить нечего: на картинке только мелкий узор") : ink.error;
      return result;
    }
    const int longer = std::max(ink.bitmap->w, ink.bitmap->h);
    if (ink.edges <= kMostEdges || longer <= kLeastSide) break;
    smaller = reducedPicture(picture, longer / 2);
    plane = &smaller.plane;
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
  const QPointF scale(double(picture.source.width()) / ink.bitmap->w,
                      double(picture.source.height()) / ink.bitmap->h);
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
