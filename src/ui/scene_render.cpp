// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene_render.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace laserpic::ui {
namespace {

// The drawing area is drawn pixel by pixel with exact pen rules: a line
// covers its start pixel but not its end pixel, a line of zero length draws
// nothing, and a filled rectangle excludes its right and bottom edges. That
// way stacked marks cover each other exactly; QPainter differs on all three.
constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kCream = qRgb(255, 251, 240);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// Writes pixels and keeps the bounds of what it wrote, which it adds to the
// surface's drawn part when it is done.
//
// Lines are the bulk of a redraw. One that lies wholly inside the image is
// stepped with a bare pointer, and its bounds are added once at its end:
// member fields would have to be reloaded after every pixel store, which may
// alias them. Lines that leave the image go pixel by pixel with every pixel
// checked.
class Canvas {
 public:
  explicit Canvas(SceneSurface& surface)
      : mSurface(surface),
        mBits(reinterpret_cast<QRgb*>(surface.pixels().bits())),
        mStride(surface.pixels().bytesPerLine() / 4),
        mWidth(surface.pixels().width()),
        mHeight(surface.pixels().height()) {}
  ~Canvas() { mSurface.addDrawn(written()); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  QRect written() const {
    return mRight > mLeft ? QRect(mLeft, mTop, mRight - mLeft, mBottom - mTop) : QRect();
  }

  void fill(int left, int top, int right, int bottom, QRgb c) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth);
    bottom = std::min(bottom, mHeight);
    if (left >= right || top >= bottom) return;
    QRgb* row = mBits + top * mStride;
    for (int y = top; y < bottom; ++y, row += mStride) std::fill(row + left, row + right, c);
    grow(left, top, right, bottom);
  }

  // Makes a rectangle transparent again where anything may have been drawn.
  void wipe(QRect r) {
    r &= mSurface.drawn() | written();
    for (int y = r.top(); y <= r.bottom(); ++y)
      std::fill(mBits + y * mStride + r.left(), mBits + y * mStride + r.left() + r.width(), QRgb(0));
  }

  // Bresenham from a to b, b itself excluded.
  void line(QPoint a, QPoint b, QRgb c) {
    if (a.y() == b.y()) {
      // Horizontal runs (the grid, most of all) are filled as one span.
      const bool right = a.x() < b.x();
      fill(right ? a.x() : b.x() + 1, a.y(), right ? b.x() : a.x() + 1, a.y() + 1, c);
      return;
    }
    // The pixels run monotonically from a towards b, so both ends inside
    // means all inside.
    if (!inside(a, 0) || !inside(b, 0)) {
      walk(a, b, [&](int x, int y) { plot(x, y, c); });
      return;
    }
    QRgb* last = nullptr;
    trace(mBits + a.y() * mStride + a.x(), Steps(a, b, mStride), [&last, c](QRgb* p) {
      *p = c;
      last = p;
    });
    // The last pixel written is b less the final step; the bounds run from a to it.
    const auto offset = last - mBits;
    const int lastX = int(offset % mStride), lastY = int(offset / mStride);
    grow(std::min(a.x(), lastX), std::min(a.y(), lastY), std::max(a.x(), lastX) + 1,
         std::max(a.y(), lastY) + 1);
  }

  // The same with a dash: pixels alternate between the pen colour and the
  // gap colour, clipped ones counted too, continuing across calls.
  void dashedLine(QPoint a, QPoint b, QRgb c, QRgb gap) {
    walk(a, b, [&](int x, int y) { plot(x, y, (mDash++ & 1) ? gap : c); });
  }

  // The preview's 2-pixel pen: a 2 by 2 stamp along the line, both ends
  // included, so a line of zero length still leaves a spot.
  void wideLine(QPoint a, QPoint b, QRgb c) {
    // A stamp covers x-1..x, y-1..y.
    if (!inside(a, 1) || !inside(b, 1)) {
      walk(a, b, [&](int x, int y) { stamp(x, y, c); });
      stamp(b.x(), b.y(), c);
      return;
    }
    const std::ptrdiff_t stride = mStride;
    const auto spot = [stride, c](QRgb* p) { p[0] = p[1] = p[stride] = p[stride + 1] = c; };
    spot(
        trace(mBits + (a.y() - 1) * stride + a.x() - 1, Steps(a, b, mStride), spot));  // the last spot is b's
    grow(std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1, std::max(a.x(), b.x()) + 1,
         std::max(a.y(), b.y()) + 1);
  }

 private:
  // A Bresenham line's constants. It takes max(|dx|, |dy|) steps, each of
  // which moves along the longer axis and sometimes along the other.
  struct Steps {
    Steps(QPoint a, QPoint b, int stride)
        : dx(std::abs(b.x() - a.x())),
          dy(-std::abs(b.y() - a.y())),
          sx(a.x() < b.x() ? 1 : -1),
          rowStep(a.y() < b.y() ? stride : -stride),
          err(dx + dy),
          count(std::max(dx, -dy)) {}
    int dx, dy, sx;
    std::ptrdiff_t rowStep;
    int err, count;
  };

  // Calls put at each of the line's pixels from p on, b excluded, and returns
  // where b lies. Every step moves along the longer axis; the error term
  // decides the steps along the other as in walk(), so the pixels are the same.
  template <class Put>
  static QRgb* trace(QRgb* p, const Steps& s, Put put) {
    int err = s.err;
    if (s.dx >= -s.dy) {
      for (int n = s.count; n > 0; --n) {
        put(p);
        const int e2 = 2 * err;
        err += s.dy;
        p += s.sx;
        if (e2 <= s.dx) {
          err += s.dx;
          p += s.rowStep;
        }
      }
    } else {
      for (int n = s.count; n > 0; --n) {
        put(p);
        const int e2 = 2 * err;
        err += s.dx;
        p += s.rowStep;
        if (e2 >= s.dy) {
          err += s.dy;
          p += s.sx;
        }
      }
    }
    return p;
  }

  // Every pixel from a to b, b excluded.
  template <class Visit>
  static void walk(QPoint a, QPoint b, Visit visit) {
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
      visit(x, y);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }

  // Whether a point is at least `margin` pixels in from the top and left.
  bool inside(QPoint p, int margin) const {
    return p.x() >= margin && p.y() >= margin && p.x() < mWidth && p.y() < mHeight;
  }

  void plot(int x, int y, QRgb c) {
    if (x >= 0 && y >= 0 && x < mWidth && y < mHeight) {
      mBits[y * mStride + x] = c;
      grow(x, y, x + 1, y + 1);
    }
  }

  // The 2-pixel pen's spot: pixels x-1..x, y-1..y.
  void stamp(int x, int y, QRgb c) { fill(x - 1, y - 1, x + 1, y + 1, c); }

  // Bounds as left, top, right and bottom, the last two exclusive.
  void grow(int left, int top, int right, int bottom) {
    mLeft = std::min(mLeft, left);
    mTop = std::min(mTop, top);
    mRight = std::max(mRight, right);
    mBottom = std::max(mBottom, bottom);
  }

  SceneSurface& mSurface;
  QRgb* mBits;
  int mStride;
  int mWidth;
  int mHeight;
  unsigned mDash = 0;
  int mLeft = 1 << 30, mTop = 1 << 30, mRight = -1, mBottom = -1;
};

// The drawing area's white frame: two pixels wide at the top and left, three
// at the bottom and right (two 2-pixel outlines at 0..510 and 1..511).
QRect frameStrips(int n, int k) {
  const QRect strips[] = {{0, 0, n, 2}, {0, n - 3, n, 3}, {0, 0, 2, n}, {n - 3, 0, 3, n}};
  return strips[k];
}
constexpr int kFrameStrips = 4;

void drawGrid(Canvas& c) {
  const int w = kDrawAreaSize;
  const int h = kDrawAreaSize;
  const int mid = (kDrawAreaSize - 2) / 2;
  c.line({0, mid}, {w - 2, mid}, kGrey);
  c.line({mid, 0}, {mid, h - 2}, kGrey);
  for (int y = 16; y <= 512; y += 16) c.line({0, y}, {w - 2, y}, kGrey);
  for (int x = 16; x <= 528; x += 16) c.line({x, 0}, {x, h - 2}, kGrey);
}

// The frame is drawn over the grid and under the figure. It lies under the
// image, so drawing it means clearing the image on it: the grid and earlier
// drawing go, and the figure drawn next covers it as before.
void drawBorder(Canvas& c) {
  for (int k = 0; k < kFrameStrips; ++k) c.wipe(frameStrips(kDrawAreaSize, k));
}

void fillMark(Canvas& c, QPoint p, int half, QRgb color) {
  c.fill(p.x() - half, p.y() - half, p.x() + half, p.y() + half, color);
}

QPoint drawAreaPoint(const model::FigureModel& m, int i) { return {2 * m.PicX[i], 2 * m.PicY[i]}; }

void drawPath(Canvas& c, const model::FigureModel& m, const SceneOptions& o) {
  const auto& st = m.State;
  const int last = o.half128 ? 127 : 255;
  const bool area = st.AreaMode == model::EditMode::Area;
  const QRgb pen = area ? kYellow : kBlue;
  QPoint prev = drawAreaPoint(m, 0);
  fillMark(c, prev, 4, kLime);
  for (int i = 1; i <= last; ++i) {
    const QPoint pt = drawAreaPoint(m, i);
    const bool blue = i == st.CurrentPoint || area;
    c.line(prev, pt, pen);
    fillMark(c, pt, 2, blue ? kBlue : kRed);
    prev = pt;
  }
  fillMark(c, prev, 4, kYellow);
  if (!o.half128) c.line(prev, drawAreaPoint(m, 0), pen);
}

void drawAreaRectangle(Canvas& c, const model::EditState& st) {
  const QPoint corners[] = {{2 * st.AreaLeft, 2 * st.AreaTop},
                            {2 * st.AreaRight, 2 * st.AreaTop},
                            {2 * st.AreaRight, 2 * st.AreaBottom},
                            {2 * st.AreaLeft, 2 * st.AreaBottom}};
  for (int k = 0; k < 4; ++k) c.dashedLine(corners[k], corners[(k + 1) % 4], kCream, kBlack);
}

}  // namespace

bool isHotPoint(const model::FigureModel& m, int i) {
  return i > 0 && m.PicX[i] == m.PicX[i - 1] && m.PicY[i] == m.PicY[i - 1];
}

QPoint hotPointPosition(int x, int y, int r, int s) {
  x += r - 4;
  y += s - 4;
  return {x <= 0 ? 1 : x, y <= 0 ? 1 : y};
}

SceneSurface::SceneSurface(int size, bool framed) : mFramed(framed) {
  // Zeroed memory that nobody has written to: the pages of the transparent
  // part are never touched.
  void* bits = std::calloc(std::size_t(size) * std::size_t(size), sizeof(QRgb));
  if (!bits) throw std::bad_alloc();
  mImage = QImage(
      static_cast<uchar*>(bits), size, size, size * int(sizeof(QRgb)), QImage::Format_ARGB32_Premultiplied,
      [](void* p) { std::free(p); }, bits);
}

void SceneSurface::clear() {
  if (mDrawn.isEmpty()) return;
  for (int y = mDrawn.top(); y <= mDrawn.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(mImage.scanLine(y));
    std::fill(row + mDrawn.left(), row + mDrawn.left() + mDrawn.width(), QRgb(0));
  }
  mDrawn = QRect();
}

void paintSurface(QPainter& painter, const SceneSurface& surface, const QRect& exposed) {
  if (surface.framed())
    for (int k = 0; k < kFrameStrips; ++k)
      painter.fillRect(frameStrips(surface.image().width(), k) & exposed, QColor(kWhite));
  const QRect part = surface.drawn() & exposed;
  if (!part.isEmpty()) painter.drawImage(part.topLeft(), surface.image(), part);
}

QImage shownImage(const SceneSurface& surface) {
  QImage shown(surface.image().size(), QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::transparent);
  QPainter painter(&shown);
  paintSurface(painter, surface, shown.rect());
  return shown;
}

void drawDrawArea(SceneSurface& surface, const model::FigureModel& m, const SceneOptions& options) {
  Canvas c(surface);
  if (options.grid) drawGrid(c);
  drawBorder(c);
  drawPath(c, m, options);
  if (m.State.AreaMode == model::EditMode::Area) drawAreaRectangle(c, m.State);
}

void drawPreview(SceneSurface& surface, const model::FigureModel& m, const SceneOptions& options,
                 std::minstd_rand& scatter) {
  Canvas c(surface);
  const QRgb segment = options.hotColor ? kYellow : kPreviewPathColour;
  QPoint pen(m.PicX[0], m.PicY[0]);
  for (int i = 1; i < model::kPointCount; ++i) {
    QPoint next(m.PicX[i], m.PicY[i]);
    if (options.hotPoint && isHotPoint(m, i)) {
      const int r = static_cast<int>(scatter() % 8);
      const int s = static_cast<int>(scatter() % 8);
      next = hotPointPosition(next.x(), next.y(), r, s);
    }
    c.wideLine(pen, next, segment);
    pen = next;
  }
  c.wideLine(pen, QPoint(m.PicX[0], m.PicY[0]), kPreviewPathColour);
}

}  // namespace laserpic::ui
