// SPDX-License-Identifier: GPL-3.0-or-later
// The redraw against a plain pixel-by-pixel renderer kept here as the
// reference: the same pixels and the same drawn part, for figures of every
// kind under every combination of the view options, drawn in sequence on the
// same surfaces as the editor draws them.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "generators/generators.h"
#include "support/qt_printers.h"
#include "ui/scene_render.h"

using namespace laserpic;
using ui::SceneOptions;

namespace reference {

constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kCream = qRgb(255, 251, 240);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// Every pixel checked against the image and added to the bounds on its own.
class Canvas {
 public:
  explicit Canvas(ui::SceneSurface& surface)
      : mSurface(surface),
        mSize(surface.image().size()),
        mBits(reinterpret_cast<QRgb*>(surface.pixels().bits())),
        mStride(surface.image().bytesPerLine() / 4) {}
  ~Canvas() { mSurface.addDrawn(written()); }

  QRect written() const {
    return mRight > mLeft ? QRect(mLeft, mTop, mRight - mLeft, mBottom - mTop) : QRect();
  }

  void plot(int x, int y, QRgb c) {
    if (x < 0 || y < 0 || x >= mSize.width() || y >= mSize.height()) return;
    mBits[y * mStride + x] = c;
    mLeft = std::min(mLeft, x);
    mTop = std::min(mTop, y);
    mRight = std::max(mRight, x + 1);
    mBottom = std::max(mBottom, y + 1);
  }

  // Right and bottom edges excluded.
  void fill(int left, int top, int right, int bottom, QRgb c) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) plot(x, y, c);
  }

  void wipe(QRect r) {
    r &= mSurface.drawn() | written();
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) mBits[y * mStride + x] = 0;
  }

  // Bresenham from a to b, b excluded; a dash alternates pen and gap
  // pixel by pixel, clipped ones included, continuing across lines.
  void line(QPoint a, QPoint b, QRgb c, const QRgb* gap = nullptr, bool wide = false) {
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
      if (wide)
        stamp(x, y, c);
      else
        plot(x, y, gap && (mDash++ & 1) ? *gap : c);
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

  // The 2-pixel pen: a 2 by 2 spot up and left of each point, both ends in.
  void wideLine(QPoint a, QPoint b, QRgb c) {
    line(a, b, c, nullptr, true);
    stamp(b.x(), b.y(), c);
  }

 private:
  void stamp(int x, int y, QRgb c) { fill(x - 1, y - 1, x + 1, y + 1, c); }

  ui::SceneSurface& mSurface;
  QSize mSize;
  QRgb* mBits;
  int mStride;
  unsigned mDash = 0;
  int mLeft = 1 << 30, mTop = 1 << 30, mRight = -1, mBottom = -1;
};

void drawDrawArea(ui::SceneSurface& surface, const model::FigureModel& m, const SceneOptions& o) {
  Canvas c(surface);
  const int n = ui::kDrawAreaSize;
  if (o.grid) {
    const int mid = (n - 2) / 2;
    c.line({0, mid}, {n - 2, mid}, kGrey);
    c.line({mid, 0}, {mid, n - 2}, kGrey);
    for (int y = 16; y <= 512; y += 16) c.line({0, y}, {n - 2, y}, kGrey);
    for (int x = 16; x <= 528; x += 16) c.line({x, 0}, {x, n - 2}, kGrey);
  }
  // The white frame lies under the image: drawing it clears the image there.
  for (const QRect& strip :
       {QRect(0, 0, n, 2), QRect(0, n - 3, n, 3), QRect(0, 0, 2, n), QRect(n - 3, 0, 3, n)})
    c.wipe(strip);

  const auto& st = m.State;
  const auto point = [&m](int i) { return QPoint(2 * m.PicX[i], 2 * m.PicY[i]); };
  const auto mark = [&c](QPoint p, int half, QRgb color) {
    c.fill(p.x() - half, p.y() - half, p.x() + half, p.y() + half, color);
  };
  const int last = o.half128 ? 127 : 255;
  const bool area = st.AreaMode == model::EditMode::Area;
  const QRgb pen = area ? kYellow : kBlue;
  QPoint prev = point(0);
  mark(prev, 4, kLime);
  for (int i = 1; i <= last; ++i) {
    c.line(prev, point(i), pen);
    mark(point(i), 2, i == st.CurrentPoint || area ? kBlue : kRed);
    prev = point(i);
  }
  mark(prev, 4, kYellow);
  if (!o.half128) c.line(prev, point(0), pen);

  if (area) {
    const QPoint corners[] = {{2 * st.AreaLeft, 2 * st.AreaTop},
                              {2 * st.AreaRight, 2 * st.AreaTop},
                              {2 * st.AreaRight, 2 * st.AreaBottom},
                              {2 * st.AreaLeft, 2 * st.AreaBottom}};
    for (int k = 0; k < 4; ++k) c.line(corners[k], corners[(k + 1) % 4], kCream, &kBlack);
  }
}

void drawPreview(ui::SceneSurface& surface, const model::FigureModel& m, const SceneOptions& o,
                 std::minstd_rand& scatter) {
  Canvas c(surface);
  const QRgb segment = o.hotColor ? kYellow : kLime;
  QPoint pen(m.PicX[0], m.PicY[0]);
  for (int i = 1; i < model::kPointCount; ++i) {
    QPoint next(m.PicX[i], m.PicY[i]);
    if (o.hotPoint && m.PicX[i] == m.PicX[i - 1] && m.PicY[i] == m.PicY[i - 1]) {
      const int r = static_cast<int>(scatter() % 8) - 4;
      const int s = static_cast<int>(scatter() % 8) - 4;
      next = QPoint(std::max(next.x() + r, 1), std::max(next.y() + s, 1));
    }
    c.wideLine(pen, next, segment);
    pen = next;
  }
  c.wideLine(pen, QPoint(m.PicX[0], m.PicY[0]), kLime);
}

}  // namespace reference

namespace {

struct Figure {
  std::string name;
  model::FigureModel model;
};

void setPoint(model::FigureModel& m, int i, int x, int y) {
  m.PicX[i] = static_cast<std::uint8_t>(x);
  m.PicY[i] = static_cast<std::uint8_t>(y);
}

// Figures that reach every edge of both surfaces, dwell on points (the
// preview's scatter), run in every direction and step by single units, plus
// what the generators make and plain noise. Each comes with the area
// rectangle and the current point it is drawn with in either edit mode.
std::vector<Figure> figures() {
  std::vector<Figure> out;
  const auto add = [&out](std::string name, auto build) {
    Figure f{std::move(name), {}};
    model::clearFigure(f.model);
    build(f.model);
    out.push_back(std::move(f));
  };
  add("centred", [](model::FigureModel&) {});
  add("spread", [](model::FigureModel& m) {
    for (int i = 0; i < model::kPointCount; ++i) setPoint(m, i, (i * 37) % 256, (i * 91 + 13) % 256);
  });
  add("corners", [](model::FigureModel& m) {
    const int xs[] = {0, 255, 255, 0, 0, 255};
    const int ys[] = {0, 0, 255, 255, 0, 255};
    for (int i = 0; i < model::kPointCount; ++i) setPoint(m, i, xs[i % 6], ys[i % 6]);
  });
  add("edges walked by unit steps", [](model::FigureModel& m) {
    for (int i = 0; i < model::kPointCount; ++i) {
      const int side = i / 64, t = (i % 64) * 4;
      const int x[] = {t, 255, 255 - t, 0};
      const int y[] = {0, t, 255, 255 - t};
      setPoint(m, i, x[side], y[side]);
    }
  });
  add("dwelling near the origin", [](model::FigureModel& m) {
    for (int i = 0; i < model::kPointCount; ++i) setPoint(m, i, (i / 8) % 3, (i / 16) % 4);
  });
  add("dwelling near the far corner", [](model::FigureModel& m) {
    for (int i = 0; i < model::kPointCount; ++i) setPoint(m, i, 255 - (i / 8) % 3, 252 + (i / 16) % 4);
  });
  add("star of every slope", [](model::FigureModel& m) {
    for (int i = 0; i < model::kPointCount; ++i) {
      const int k = i / 2, dx = (k % 16) * 8 - 60, dy = (k / 16) * 8 - 60;
      setPoint(m, i, i % 2 ? 127 + dx : 127, i % 2 ? 127 + dy : 127);
    }
  });
  add("steps of one", [](model::FigureModel& m) {
    for (int i = 0; i < model::kPointCount; ++i) setPoint(m, i, 100 + (i % 3), 100 + (i % 5) / 2);
  });
  add("raster", [](model::FigureModel& m) {
    for (int i = 1; i < model::kPointCount; ++i) {
      const int row = i / 16, col = row % 2 == 0 ? i % 16 : 15 - i % 16;
      setPoint(m, i, 10 + col * 15, 10 + row * 15);
    }
    setPoint(m, 0, 240, 250);
  });
  for (int mode : {1, 5, 12}) {
    add("circle mode " + std::to_string(mode), [mode](model::FigureModel& m) {
      generators::FigureParams p;
      p.Mode = mode;
      p.SizeX = 255;
      p.SizeY = 180;
      generators::GreateCucle(m, p);
    });
  }
  add("stars", [](model::FigureModel& m) { generators::GreateStars(m); });
  add("points", [](model::FigureModel& m) { generators::GreatePoints(m); });
  add("lines", [](model::FigureModel& m) { generators::GreateLines(m, 40); });
  add("vertical lines", [](model::FigureModel& m) { generators::GreateLinesV(m, 250); });
  std::minstd_rand noise(7);
  for (int k = 0; k < 20; ++k) {
    add("noise " + std::to_string(k), [&noise, k](model::FigureModel& m) {
      // Some of them confined to a corner, some dwelling in runs.
      const int span = k % 4 == 0 ? 12 : 256;
      const int base = k % 8 == 0 ? 256 - span : 0;
      for (int i = 0; i < model::kPointCount; ++i) {
        if (k % 3 == 0 && i > 0 && noise() % 3 == 0) {
          setPoint(m, i, m.PicX[i - 1], m.PicY[i - 1]);
          continue;
        }
        setPoint(m, i, base + static_cast<int>(noise() % span), base + static_cast<int>(noise() % span));
      }
    });
  }

  // Area rectangles and chosen points: inside, out of order, on the edges.
  const int areas[][4] = {
      {40, 50, 200, 180}, {200, 220, 150, 30}, {0, 0, 255, 255}, {255, 0, 0, 255}, {127, 127, 127, 127}};
  const int current[] = {model::kNoCurrentPoint, 0, 40, 127, 128, 255};
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto& st = out[i].model.State;
    const auto& a = areas[i % std::size(areas)];
    st.AreaLeft = a[0];
    st.AreaTop = a[1];
    st.AreaRight = a[2];
    st.AreaBottom = a[3];
    st.CurrentPoint = current[i % std::size(current)];
  }
  return out;
}

std::optional<QPoint> firstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return QPoint(x, y);
  return std::nullopt;
}

// Both renderers' surfaces after the same sequence of scenes.
struct Surfaces {
  ui::SceneSurface draw{ui::kDrawAreaSize, true};
  ui::SceneSurface view{ui::kPreviewSize, false};
  std::minstd_rand scatter;
};

void expectSame(const Surfaces& tested, const Surfaces& ref, const std::string& where) {
  SCOPED_TRACE(where);
  const struct {
    const char* name;
    const ui::SceneSurface& tested;
    const ui::SceneSurface& ref;
  } pairs[] = {{"drawing area", tested.draw, ref.draw}, {"preview", tested.view, ref.view}};
  for (const auto& p : pairs) {
    EXPECT_EQ(p.tested.drawn(), p.ref.drawn()) << p.name;
    if (p.tested.image() != p.ref.image()) {
      const QPoint at = *firstDifference(p.tested.image(), p.ref.image());
      ADD_FAILURE() << p.name << " differs first at " << at.x() << "," << at.y() << ": " << std::hex
                    << p.tested.image().pixel(at) << " instead of " << p.ref.image().pixel(at);
    }
  }
  EXPECT_EQ(tested.scatter, ref.scatter) << "the scatter took a different count of numbers";
}

}  // namespace

// Every figure in both edit modes under each set of view options: a full
// redraw (surfaces cleared) and, every third figure, a redraw over the last
// scene without clearing, as window activation does.
TEST(SceneRenderReference, SameSurfacesAsThePixelByPixelRenderer) {
  const std::vector<Figure> all = figures();
  for (int bits = 0; bits < 16; ++bits) {
    const SceneOptions options{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    Surfaces tested, ref;
    int step = 0;
    for (const Figure& f : all) {
      for (model::EditMode mode : {model::EditMode::Points, model::EditMode::Area}) {
        model::FigureModel m = f.model;
        m.State.AreaMode = mode;
        if (++step % 3 != 0) {
          for (Surfaces* s : {&tested, &ref}) {
            s->draw.clear();
            s->view.clear();
          }
        }
        ui::drawDrawArea(tested.draw, m, options);
        ui::drawPreview(tested.view, m, options, tested.scatter);
        reference::drawDrawArea(ref.draw, m, options);
        reference::drawPreview(ref.view, m, options, ref.scatter);
        expectSame(tested, ref,
                   f.name + (mode == model::EditMode::Area ? ", area mode" : ", point mode") + ", options " +
                       std::to_string(bits) + (step % 3 == 0 ? ", not cleared" : ""));
        if (::testing::Test::HasFailure()) return;  // one scene's report is enough
      }
    }
  }
}
