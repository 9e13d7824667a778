// SPDX-License-Identifier: GPL-3.0-or-later
#include "svg.h"

#include <QFileInfo>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "shapes/area_cut.h"
#include "shapes/svg_visible.h"

namespace laserpic::shapes::svg {
namespace {

// Real drawings nest groups a few dozen deep; the renderer recurses once
// per level.
constexpr int kMostDepth = 256;
// Characters that entity references may add to the document, all told.
constexpr qsizetype kMostExpansion = 1024 * 1024;
// Points after flattening: far more than a 256-point figure can show, and
// few enough for the fitter to stay quick.
constexpr qsizetype kMostPoints = 200000;
// Points of the areas that cut the drawing (clip paths, masks, viewports):
// a clip path repeated for each of thousands of shapes is common, and each
// copy costs little more than its memory.
constexpr qsizetype kMostAreaPoints = 10 * kMostPoints;
// A linked picture file larger than this is not read.
constexpr qint64 kMostLinkedBytes = 64 * 1024 * 1024;
// The drawing is rendered with its longer side this long, so that curves
// flatten finely enough for the 251 units of a fitted figure.
constexpr double kRenderSide = 1000.0;

// How many characters the references to the declared entities add, counted
// on the raw text before any of them is expanded. Nested references are not
// counted: the caller refuses them first.
qsizetype expansionOf(const QByteArray& bytes, const QHash<QByteArray, qsizetype>& lengths) {
  constexpr qsizetype kLongestName = 256;
  qsizetype total = 0;
  for (qsizetype at = bytes.indexOf('&'); at >= 0; at = bytes.indexOf('&', at + 1)) {
    const qsizetype end = bytes.indexOf(';', at + 1);
    if (end < 0) break;
    if (end - at - 1 > kLongestName) continue;
    total += lengths.value(bytes.mid(at + 1, end - at - 1), 0);
    if (total > kMostExpansion) break;
  }
  return total;
}

const QString kXlinkNs = QStringLiteral("http://www.w3.org/1999/xlink");

// Whether an attribute of <image> names the picture to read. The renderer
// takes the attribute spelled xlink:href whatever namespace its prefix is
// bound to, and a plain href; a namespace-aware reader takes any prefix
// bound to the XLink namespace. All of them count.
bool isImageReference(const QXmlStreamAttribute& a) {
  if (a.name() != u"href") return false;
  return a.namespaceUri() == kXlinkNs || a.qualifiedName() == u"xlink:href" || a.qualifiedName() == u"href";
}

// The paths a reference may be read as: the text itself with the white space
// around it dropped (the renderer trims it, encoded line breaks and tabs
// included), and for a file: URL its local path too. Inline pictures (data:
// URLs) name no file.
QStringList linkedPaths(QStringView reference) {
  const QString text = reference.trimmed().toString();
  if (text.isEmpty() || text.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return {};
  QStringList paths{text};
  if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    const QUrl url(text);
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

// A reference as a message quotes it: on one line.
QString quoted(QStringView reference) {
  QString text = reference.trimmed().toString();
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = u' ';
  return text;
}

// The rewrite leaves pictures out, but a document it cannot parse reaches
// the renderer as it is, and the renderer reads the files that <image> links
// to. Linked pictures count for nothing here, but reading a pipe or a device would
// hang or never end; only plain, non-empty files of sensible size pass,
// judged on the file a reference resolves to (relative to the working
// folder, as the renderer reads them, links followed). A missing file is
// skipped by the renderer, and so here.
QString checkLinkedImage(const QXmlStreamAttributes& attributes) {
  for (const QXmlStreamAttribute& a : attributes) {
    if (!isImageReference(a)) continue;
    for (const QString& path : linkedPaths(a.value())) {
      const QFileInfo info(path);
      if (!info.exists()) continue;
      const QString shown = quoted(a.value());
      if (!info.isFile()) {
        const QString target = info.canonicalFilePath();
        if (target.isEmpty() || target == shown)
          return QStringLiteral("ссылка на «%1» — не обычный файл").arg(shown);
        return QStringLiteral("ссылка на «%1» (это «%2») — не обычный файл").arg(shown, target);
      }
      if (info.size() == 0) return QStringLiteral("ссылка на «%1» — пустой файл").arg(shown);
      if (info.size() > kMostLinkedBytes)
        return QStringLiteral("ссылка на «%1» — файл больше %2 МБ")
            .arg(shown)
            .arg(kMostLinkedBytes / (1024 * 1024));
    }
  }
  return {};
}

// What the reading refuses before the renderer sees the document: its
// parser would expand entities and build nodes for every level before we
// could stop it. Asked of each token of the one reading (visibleDocument).
class SafetyCheck {
 public:
  explicit SafetyCheck(const QByteArray& bytes) : mBytes(bytes) {}

  QString operator()(const QXmlStreamReader& reader) {
    switch (reader.tokenType()) {
      case QXmlStreamReader::DTD:
        return entities(reader);
      case QXmlStreamReader::StartElement:
        if (++mDepth > kMostDepth)
          return QStringLiteral("элементы вложены глубже %1 уровней").arg(kMostDepth);
        // In any namespace: a stray prefix must not let a link slip past.
        if (reader.name() != QLatin1String("image")) break;
        return checkLinkedImage(reader.attributes());
      case QXmlStreamReader::EndElement:
        --mDepth;
        break;
      case QXmlStreamReader::ProcessingInstruction:
        // The renderer reads the file a style sheet instruction names, be it
        // a pipe or a device; a drawing's own styles are in <style>.
        if (reader.processingInstructionTarget().compare(u"xml-stylesheet", Qt::CaseInsensitive) == 0)
          return QStringLiteral("внешние таблицы стилей не поддерживаются");
        break;
      case QXmlStreamReader::Invalid:
        return QStringLiteral("файл повреждён (строка %1, столбец %2): %3")
            .arg(reader.lineNumber())
            .arg(reader.columnNumber())
            .arg(reader.errorString());
      default:
        break;
    }
    return {};
  }

 private:
  QString entities(const QXmlStreamReader& reader) const {
    QHash<QByteArray, qsizetype> lengths;
    for (const QXmlStreamEntityDeclaration& e : reader.entityDeclarations()) {
      const QStringView value = e.value();
      if (value.contains(u'&') || value.contains(u'%'))
        return QStringLiteral("сущность «%1» ссылается на другие сущности: такие файлы не открываются")
            .arg(e.name());
      lengths.insert(e.name().toUtf8(), value.size());
    }
    // References are counted in the raw bytes, which only works for
    // encodings that keep ASCII as it is.
    if (!lengths.isEmpty() && mBytes.contains('\0'))
      return QStringLiteral("сущности в файле не в кодировке UTF-8 не поддерживаются");
    if (!lengths.isEmpty() && expansionOf(mBytes, lengths) > kMostExpansion)
      return QStringLiteral("сущности раскрываются больше чем в %1 символов").arg(kMostExpansion);
    return {};
  }

  const QByteArray& mBytes;
  int mDepth = 0;
};

bool visible(const QBrush& b) {
  return b.style() != Qt::NoBrush && !(b.style() == Qt::SolidPattern && b.color().alpha() == 0);
}

// Outlines within this of an area's edge, in device units, count as inside
// it: an outline along its own clip's edge stays.
constexpr double kOnEdge = 0.05;
// The page edge is looser: drawings made to the edge often overshoot it by
// a hair, which a browser cuts off unseen, but a gap cut into the outline
// would show in the figure. Half a percent of the page is about a field unit.
constexpr double kPageSlack = 0.005 * kRenderSide;

std::optional<Mark> markOf(const QPen& pen, double base) {
  if (base <= 0) return std::nullopt;
  const double code = pen.miterLimit() - base;
  if (!(code > -0.5 && code < 3.5)) return std::nullopt;
  return Mark(std::lround(code));
}

// A paint engine that keeps the outline of everything drawn, in device
// coordinates, and paints nothing. The areas that the rewritten document
// marks cut what is drawn while they are open.
class Recorder final : public QPaintEngine {
 public:
  Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

  // The document's marks; none until it is set.
  double markBase = 0;

  Drawing drawing;
  bool overflow = false;
  bool tooHard = false;  // cutting by the areas took too long

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override {
    const QPaintEngine::DirtyFlags dirty = state.state();
    if (dirty & DirtyTransform) mTransform = state.transform();
    if (dirty & DirtyPen) {
      mStroked = state.pen().style() != Qt::NoPen && visible(state.pen().brush());
      mMark = markOf(state.pen(), markBase);
    }
    if (dirty & DirtyBrush) mFilled = visible(state.brush());
    if (dirty & DirtyOpacity) mOpaque = state.opacity() > 0;
  }

  void drawPath(const QPainterPath& path) override {
    // Past the limit the document is refused: nothing more is worth its
    // flattening or its cuts.
    if (overflow) return;
    if (mMark) {
      takeMark(path.toSubpathPolygons(mTransform), path.fillRule() == Qt::OddEvenFill);
      return;
    }
    if (!shows()) return;
    // The subpaths of one fill make one area, under the path's fill rule.
    const Fill fill = mFilled ? Fill{++mFillCount, path.fillRule() == Qt::OddEvenFill} : Fill{};
    for (QPolygonF poly : path.toSubpathPolygons(mTransform)) {
      bool closed = mFilled;  // a fill has an outline, closed or not in the source
      if (poly.size() > 2 && poly.first() == poly.last()) {
        poly.removeLast();
        closed = true;
      }
      add(poly, closed, fill);
    }
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (overflow) return;
    QPolygonF poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) poly << mTransform.map(points[i]);
    if (mMark) {
      takeMark({poly}, mode == OddEvenMode);
      return;
    }
    const bool line = mode == PolylineMode;
    if (line ? !(mStroked && mOpaque) : !shows()) return;
    add(poly, !line, !line && mFilled ? Fill{++mFillCount, mode == OddEvenMode} : Fill{});
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      QPainterPath p;
      p.addRect(rects[i]);
      drawPath(p);
    }
  }
  void drawEllipse(const QRectF& rect) override {
    QPainterPath p;
    p.addEllipse(rect);
    drawPath(p);
  }
  void drawLines(const QLineF* lines, int count) override {
    if (mMark || !(mStroked && mOpaque)) return;
    for (int i = 0; i < count; ++i)
      add(QPolygonF{mTransform.map(lines[i].p1()), mTransform.map(lines[i].p2())}, false, Fill{});
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPoints(const QPointF*, int) override {}

  // Cuts by the areas still open (a document cut short) and then by the
  // page, when there is one.
  void finish(const std::optional<QRectF>& page) {
    if (overflow) return;
    while (!mAreas.empty()) closeArea();
    if (!page || tooHard) return;
    // A fill that the page cuts shows its edge along the page's edge; a
    // line shows only where it runs.
    const QRectF loose = page->adjusted(-kPageSlack, -kPageSlack, kPageSlack, kPageSlack);
    AreaCutter cutter(rectArea(*page), kPageSlack, AreaCutter::kMostWork - mCutWork);
    Drawing kept;
    for (std::size_t i = 0; i < drawing.size(); ++i) {
      Stroke& s = drawing[i];
      if (s.closed && mFills[i].group >= 0) {
        const bool within = std::all_of(s.points.begin(), s.points.end(),
                                        [&](const QPointF& p) { return loose.contains(p); });
        if (!within) s.points = fillInsideRect(s.points, *page);
        if (!s.points.empty()) kept.push_back(std::move(s));
        continue;
      }
      for (Stroke& piece : cutter.cut(s)) kept.push_back(std::move(piece));
    }
    if (cutter.exhausted()) tooHard = true;
    drawing = std::move(kept);
  }

 private:
  // Strokes that outline one fill share a group.
  struct Fill {
    int group = -1;
    bool evenOdd = false;
  };
  struct OpenArea {
    std::size_t first;  // the first stroke it cuts
    QTransform user;    // the coordinates of what it cuts
    bool box;           // its outlines are in units of the bounds of what it cuts
    Area area;
  };

  bool shows() const { return mOpaque && (mStroked || mFilled); }

  void takeMark(const QList<QPolygonF>& polys, bool evenOdd) {
    switch (*mMark) {
      case Mark::Begin:
      case Mark::BeginBox:
        mAreas.push_back({drawing.size(), mTransform, *mMark == Mark::BeginBox, {}});
        break;
      case Mark::Outline: {
        if (mAreas.empty() || overflow) break;
        AreaShape shape;
        shape.evenOdd = evenOdd;
        for (QPolygonF poly : polys) {
          if (poly.size() > 2 && poly.first() == poly.last()) poly.removeLast();
          if (poly.size() < 3) continue;
          mAreaPoints += poly.size();
          if (mAreaPoints > kMostAreaPoints) {
            overflow = true;
            return;
          }
          shape.rings.emplace_back(poly.begin(), poly.end());
        }
        mAreas.back().area.push_back(std::move(shape));
        break;
      }
      case Mark::End:
        if (!mAreas.empty()) closeArea();
        break;
    }
  }

  void closeArea() {
    OpenArea a = std::move(mAreas.back());
    mAreas.pop_back();
    if (a.first >= drawing.size()) return;
    if (a.box) {
      // Outlines in units of the bounds, in the coordinates of what is cut.
      bool invertible = false;
      const QTransform toUser = a.user.inverted(&invertible);
      if (!invertible) return;
      Bounds b;
      for (std::size_t i = a.first; i < drawing.size(); ++i)
        for (const QPointF& p : drawing[i].points) b.add(toUser.map(p));
      if (b.empty || !(b.left <= b.right && b.top <= b.bottom)) return;
      const QTransform map =
          toUser * QTransform(b.right - b.left, 0, 0, b.bottom - b.top, b.left, b.top) * a.user;
      for (AreaShape& shape : a.area)
        for (std::vector<QPointF>& ring : shape.rings)
          for (QPointF& p : ring) p = map.map(p);
    }
    cutFrom(a.first, a.area);
  }

  void cutFrom(std::size_t first, const Area& area) {
    if (tooHard) return;
    AreaCutter cutter(area, kOnEdge, AreaCutter::kMostWork - mCutWork);
    Drawing tail(std::make_move_iterator(drawing.begin() + std::ptrdiff_t(first)),
                 std::make_move_iterator(drawing.end()));
    const std::vector<Fill> fills(mFills.begin() + std::ptrdiff_t(first), mFills.end());
    drawing.resize(first);
    mFills.resize(first);
    // The fills' own areas, to find where the cut shows as their edge.
    std::map<int, AreaShape> fillAreas;
    for (std::size_t i = 0; i < tail.size(); ++i) {
      if (fills[i].group < 0 || !tail[i].closed) continue;
      AreaShape& a = fillAreas[fills[i].group];
      a.evenOdd = fills[i].evenOdd;
      a.rings.push_back(tail[i].points);
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
      std::vector<Stroke> pieces = cutter.cut(tail[i]);
      // Only an outline that stays whole stays a fill.
      const bool whole = pieces.size() == 1 && pieces[0].closed;
      for (Stroke& piece : pieces) {
        drawing.push_back(std::move(piece));
        mFills.push_back(whole ? fills[i] : Fill{});
      }
    }
    // A fill cut by the area shows the area's edge where it runs inside the
    // fill; where the two edges meet, the fill's own is drawn already.
    mCutWork += cutter.work();
    if (cutter.exhausted()) tooHard = true;
    std::vector<const std::vector<QPointF>*> rings;
    std::vector<QRectF> ringBounds;
    if (!fillAreas.empty())
      for (const AreaShape& shape : area)
        for (const std::vector<QPointF>& ring : shape.rings) {
          rings.push_back(&ring);
          QPolygonF poly(ring.begin(), ring.end());
          // Slightly widened, so that an edge along a side still meets it.
          ringBounds.push_back(poly.boundingRect().adjusted(-1, -1, 1, 1));
        }
    for (const auto& [group, fillArea] : fillAreas) {
      mCutWork += (long long)rings.size();
      if (mCutWork > AreaCutter::kMostWork) tooHard = true;
      if (tooHard) break;
      AreaCutter byFill({fillArea}, -kOnEdge, AreaCutter::kMostWork - mCutWork);
      for (std::size_t k = 0; k < rings.size(); ++k)
        if (ringBounds[k].intersects(byFill.bounds()))
          for (Stroke& piece : byFill.cut(Stroke{*rings[k], true})) {
            drawing.push_back(std::move(piece));
            mFills.push_back(Fill{});
          }
      mCutWork += byFill.work();
      if (byFill.exhausted()) tooHard = true;
    }
  }

  bool count(qsizetype points) {
    mPoints += points;
    if (mPoints > kMostPoints) overflow = true;
    return !overflow;
  }

  void add(const QPolygonF& poly, bool closed, Fill fill) {
    if (poly.isEmpty() || overflow || !count(poly.size())) return;
    Stroke s{std::vector<QPointF>(poly.begin(), poly.end()), closed};
    // A filled polyline comes as its fill and then its line: one shape.
    const std::size_t floor = mAreas.empty() ? 0 : mAreas.back().first;
    if (drawing.size() > floor && drawing.back().points == s.points) {
      drawing.back().closed = drawing.back().closed || closed;
      if (mFills.back().group < 0) mFills.back() = fill;
      return;
    }
    drawing.push_back(std::move(s));
    mFills.push_back(fill);
  }

  QTransform mTransform;
  bool mStroked = true;
  bool mFilled = false;
  bool mOpaque = true;
  std::optional<Mark> mMark;
  std::vector<OpenArea> mAreas;
  std::vector<Fill> mFills;  // per stroke of the drawing
  int mFillCount = 0;
  qsizetype mPoints = 0;
  qsizetype mAreaPoints = 0;
  long long mCutWork = 0;  // spent by all cuts so far
};

class RecordingDevice final : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &mEngine; }
  Recorder& recorder() { return mEngine; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight:
      case PdmWidthMM:
      case PdmHeightMM:
        return static_cast<int>(kRenderSide);
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return 0x7FFFFFFF;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  mutable Recorder mEngine;
};

QString tooManyPoints() {
  return QStringLiteral("в рисунке больше %1 точек: он слишком сложен").arg(kMostPoints);
}

}  // namespace

DrawingResult readDrawing(const QByteArray& bytes) {
  DrawingResult r;
  if (bytes.size() > kMostBytes) {
    r.error = QStringLiteral("файл больше %1 МБ").arg(kMostBytes / (1024 * 1024));
    return r;
  }
  SafetyCheck safety(bytes);
  const VisibleDocument visible = visibleDocument(bytes, std::ref(safety), kMostPoints);
  if (!visible.error.isEmpty()) {
    r.error = visible.error;
    return r;
  }
  // Refused before the renderer parses and draws it all.
  if (visible.leastPoints > kMostPoints) {
    r.error = tooManyPoints();
    return r;
  }
  QSvgRenderer renderer(visible.document);
  if (!renderer.isValid()) {
    r.error = QStringLiteral("файл не читается как рисунок SVG");
    return r;
  }
  // The page, or else the whole view box, its proportions kept; a page
  // whose view box is stretched to its size is stretched the same way.
  QRectF box = visible.page.value_or(renderer.viewBoxF());
  if (box.isEmpty()) box = QRectF(QPointF(0, 0), QSizeF(renderer.defaultSize()));
  QRectF target(0, 0, kRenderSide, kRenderSide);
  double stretchX = 1, stretchY = 1;
  if (!box.isEmpty()) {
    const double scale = kRenderSide / std::max(box.width(), box.height());
    target.setSize(box.size() * scale);
    if (visible.page) {
      renderer.setViewBox(box);
      const double kx = visible.pageSize.width() / box.width();
      const double ky = visible.pageSize.height() / box.height();
      if (kx > 0 && ky > 0) {
        stretchX = kx / std::min(kx, ky);
        stretchY = ky / std::min(kx, ky);
      }
    }
  }
  RecordingDevice device;
  device.recorder().markBase = visible.markBase;
  {
    QPainter painter(&device);
    painter.scale(stretchX, stretchY);
    renderer.render(&painter, target);
  }
  std::optional<QRectF> page;
  if (visible.page && !box.isEmpty())
    page = QRectF(0, 0, target.width() * stretchX, target.height() * stretchY);
  device.recorder().finish(page);
  Recorder& recorder = device.recorder();
  if (recorder.overflow) {
    r.error = tooManyPoints();
    return r;
  }
  if (recorder.tooHard) {
    r.error = QStringLiteral(
        "обрезка по контурам и краю страницы заняла бы слишком много времени: рисунок слишком сложен");
    return r;
  }
  if (recorder.drawing.empty()) {
    r.error = QStringLiteral("в рисунке нет ни одной фигуры");
    return r;
  }
  r.drawing = std::move(recorder.drawing);
  r.ok = true;
  r.error.clear();
  return r;
}

}  // namespace laserpic::shapes::svg
