// SPDX-License-Identifier: GPL-3.0-or-later
#include "svg_visible.h"

#include "svg_paint.h"
#include "svg_points.h"

#include <QBuffer>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTransform>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace laserpic::shapes::svg {
namespace {

// The input elements kept are the ones in this namespace or in none; other elements are dropped
// together with everything inside them. Attributes are kept only when they are in no namespace,
// the xlink one or the xml one.
const QString kSvgNs = QStringLiteral("http://www.w3.org/2000/svg");
const QString kXlinkNs = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kXmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// Elements written, <use> copies included: a file of this many is far past
// what a 256-point figure shows, and references that multiply each other
// stop here instead of filling the memory.
constexpr qsizetype kMostElements = 250000;
// Bytes written: copies of long paths multiply too.
constexpr qsizetype kMostOutput = 64 * 1024 * 1024;
// Nesting of the written document, <use> copies inside each other included;
// the renderer recurses once per level.
constexpr int kMostDepth = 512;

// Attributes kept small: a file of 200,000 elements is read whole.
enum class Space : quint8 { None, Xlink, Xml };
// One attribute of a parsed element. `space` tells the ones copied back with an `xml:` prefix
// apart from xlink ones; attr() and hasAttr() see only attributes in no namespace.
struct Attribute {
  QString name;  // shared between elements
  QString value;
  Space space = Space::None;
};

// One parsed element or run of characters, kept in `mNodes` and linked by index. The root has
// parent -1, and `children` lists indices in document order. Character nodes exist only under text
// elements and <style>.
struct Node {
  QString name;  // empty for text; shared between elements
  QString text;
  std::vector<Attribute> attributes;
  int parent = -1;
  std::vector<int> children;
};

// The basic shapes: emitNode writes them with their paint and counts their points, and emitArea
// turns them into area outlines.
bool isShape(const QString& n) {
  static const QStringList names = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
  return names.contains(n);
}
// The text elements: parse keeps characters only under these (and <style>), and emitCopy keeps
// only these (and <a>) inside a <text>.
bool isText(const QString& n) {
  static const QStringList names = {"text", "tspan", "textArea", "tbreak", "textPath"};
  return names.contains(n);
}

// Gives the first matching attribute in no namespace. A missing attribute and an empty one both
// give an empty view; hasAttr() tells them apart.
QStringView attr(const Node& n, const QString& name) {
  for (const Attribute& a : n.attributes)
    if (a.space == Space::None && a.name == name) return a.value;
  return {};
}

// Tells whether an attribute is present, even when its value is empty; emitViewport needs this so
// that a <use>'s width="" still overrides its target's.
bool hasAttr(const Node& n, const QString& name) {
  for (const Attribute& a : n.attributes)
    if (a.space == Space::None && a.name == name) return true;
  return false;
}

// A property from the style attribute, else from the attribute of its name.
QString property(const Node& n, const QString& name) {
  // A style declaration wins over the attribute of the same name. The first declaration of the
  // name counts, so "fill:red;fill:blue" gives "red". A declaration without a colon is skipped,
  // and names are compared exactly as written.
  const QStringView style = attr(n, QStringLiteral("style"));
  for (QStringView decl : style.split(u';')) {
    const qsizetype colon = decl.indexOf(u':');
    if (colon < 0) continue;
    if (decl.left(colon).trimmed() == name) return decl.mid(colon + 1).trimmed().toString();
  }
  return attr(n, name).trimmed().toString();
}

// Takes a plain href or an xlink:href, whichever comes first; only the xml namespace is excluded.
QString hrefOf(const Node& n) {
  for (const Attribute& a : n.attributes)
    if (a.name == QLatin1String("href") && a.space != Space::Xml) return a.value.trimmed();
  return {};
}

QString urlTarget(const QString& value) {
  // Only references inside the document match: "url(#clip1)" and "url('#clip1')" give "clip1",
  // while "url(a.svg#b)" and "none" give an empty string, which matches no id.
  static const QRegularExpression url(QStringLiteral(R"(^url\(\s*['"]?#([^'")\s]+)['"]?\s*\))"));
  const QRegularExpressionMatch m = url.match(value);
  return m.hasMatch() ? m.captured(1) : QString();
}

// A length in user units; percentages of `whole`. Font-relative units take
// the usual 16-pixel font.
std::optional<double> lengthOf(QStringView text, double whole) {
  // The number may carry an exponent and a unit, with spaces between them. For example "2in" gives
  // 192, and "50%" with a whole of 200 gives 100. An unknown unit, a malformed number or a product
  // that overflows to infinity gives no length, so callers fall back to their defaults.
  text = text.trimmed();
  if (text.isEmpty()) return std::nullopt;
  static const QRegularExpression re(
      QStringLiteral(R"(^([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*([a-zA-Z%]*)$)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const double v = m.captured(1).toDouble();
  const QString unit = m.captured(2).toLower();
  double scale = 1;
  if (unit.isEmpty() || unit == u"px")
    scale = 1;
  else if (unit == u"%")
    scale = whole / 100;
  else if (unit == u"pt")
    scale = 96.0 / 72;
  else if (unit == u"pc")
    scale = 16;
  else if (unit == u"mm")
    scale = 96 / 25.4;
  else if (unit == u"cm")
    scale = 96 / 2.54;
  else if (unit == u"in")
    scale = 96;
  else if (unit == u"em")
    scale = 16;
  else if (unit == u"ex")
    scale = 8;
  else
    return std::nullopt;
  const double r = v * scale;
  return std::isfinite(r) ? std::optional<double>(r) : std::nullopt;
}

// Needs exactly four finite numbers, separated by spaces, commas or both. Width and height are not
// checked here: callers refuse a box of zero or negative size themselves.
std::optional<QRectF> viewBoxOf(const Node& n) {
  const QStringView text = attr(n, QStringLiteral("viewBox"));
  if (text.isEmpty()) return std::nullopt;
  static const QRegularExpression sep(QStringLiteral(R"([\s,]+)"));
  const QStringList parts = text.trimmed().toString().split(sep, Qt::SkipEmptyParts);
  if (parts.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].toDouble(&ok);
    if (!ok || !std::isfinite(v[i])) return std::nullopt;
  }
  return QRectF(v[0], v[1], v[2], v[3]);  // may be empty: then nothing inside shows
}

// The defaults, centre in both directions and "meet", hold when the attribute is absent or empty.
struct AspectRule {
  bool none = false;
  bool slice = false;
  double ax = 0.5, ay = 0.5;  // where the view box sits in spare room: 0, 0.5 or 1
};

AspectRule aspectOf(const Node& n) {
  AspectRule r;
  const QString text = attr(n, QStringLiteral("preserveAspectRatio")).toString().simplified();
  QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
  // A leading "defer" is skipped, so "defer xMinYMax slice" reads like "xMinYMax slice".
  if (!parts.isEmpty() && parts.first() == u"defer") parts.removeFirst();
  if (parts.isEmpty()) return r;
  const QString& align = parts.first();
  if (align == u"none") {
    r.none = true;
    return r;
  }
  // An alignment such as "xMinYMax" has eight characters, and characters 1–3 and 5–7 name the two
  // placements. Any other length, and any part that is not Min or Max, keeps the centre.
  if (align.size() == 8) {
    auto at = [](QStringView s) { return s == u"Min" ? 0.0 : s == u"Max" ? 1.0 : 0.5; };
    r.ax = at(QStringView(align).mid(1, 3));
    r.ay = at(QStringView(align).mid(5, 3));
  }
  r.slice = parts.size() > 1 && parts[1] == u"slice";
  return r;
}

// Maps a view box onto a viewport of size w x h at the origin.
QTransform viewBoxMapping(const QRectF& box, double w, double h, const AspectRule& rule) {
  // Callers pass only boxes of positive size. For example, a box of 0 0 10 20 in a 100×100
  // viewport with "meet" scales both axes by min(10, 5) = 5, then moves x by (100−50)×0.5 = 25.
  // With "slice" the scale is 10 and y moves by (100−200)×0.5 = −50. With "none" each axis keeps
  // its own scale and nothing is centred.
  double sx = w / box.width();
  double sy = h / box.height();
  if (!rule.none) sx = sy = rule.slice ? std::max(sx, sy) : std::min(sx, sy);
  const double tx = -box.x() * sx + (w - box.width() * sx) * (rule.none ? 0 : rule.ax);
  const double ty = -box.y() * sy + (h - box.height() * sy) * (rule.none ? 0 : rule.ay);
  return QTransform(sx, 0, 0, sy, tx, ty);
}

QString matrixText(const QTransform& t) {
  // Seventeen significant digits let every double come back unchanged when the renderer parses the
  // matrix.
  auto n = [](double v) { return QString::number(v, 'g', 17); };
  return QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
      .arg(n(t.m11()), n(t.m12()), n(t.m21()), n(t.m22()), n(t.dx()), n(t.dy()));
}

// Parses the document into `mNodes` once, then writes a copy that holds only what can show. Clip
// paths, masks and cut viewports become runs of marked outlines around the content they govern.
// While it writes, it counts the points the renderer surely records and stops when a limit is
// passed. The object is used once: its counters and buffer only accumulate.
class Rewriter {
 public:
  Rewriter(const QByteArray& bytes, const TokenCheck& check, qsizetype mostPoints)
      : mBytes(bytes), mCheck(check), mMostPoints(mostPoints) {}

  VisibleDocument run();

 private:
  using Body = std::function<void(bool withTransform)>;

  bool parse();
  void emitNode(int i, QSizeF viewport);
  void emitGoverned(int i, QSizeF viewport, const Body& body);
  void emitUse(int i, QSizeF viewport);
  void emitViewport(int target, QSizeF viewport, const Node& sizes, bool placedByUse);
  void emitArea(int i, QSizeF viewport, const QString& rule, bool mask);
  void emitCopy(int i);
  void writeMark(Mark mark);
  void writeAreaShape(const Node& n, const QString& name, const QString& rule, const QString& transform);
  void start(const QString& name);
  void end();
  void copyAttributes(const Node& n, bool withTransform, const QStringList& skip);
  void write(const QString& name, const QString& value);
  void countPoints(const Node& n);
  int target(const QString& href) const;
  QString shared(const QString& name);
  // Set either by an error text (from the token check or a limit in start()) or by the point
  // count; every emit function returns early once this holds.
  bool failed() const { return !mError.isEmpty() || mOverPoints; }

  // Held by reference, so the input bytes must outlive the rewriter; visibleDocument() keeps the
  // object no longer than the call.
  const QByteArray& mBytes;
  const TokenCheck& mCheck;
  const qsizetype mMostPoints;
  SureFill mSure;
  // Cleared by run() when any <style> element exists, because a sheet could change what the
  // counted shapes show.
  bool mCountPoints = false;  // no style sheet can change what shows
  qsizetype mLeastPoints = 0;
  bool mOverPoints = false;
  std::vector<Node> mNodes;
  QSet<QString> mNames;  // element and attribute names, stored once
  QHash<QString, int> mIds;
  std::optional<PaintText> mPaint;
  QBuffer mBuffer;
  QXmlStreamWriter mXml;
  qsizetype mElements = 0;
  int mDepth = 0;
  // Indices of the <use> elements whose targets are being written. A <use> met again while it is
  // still listed is skipped, which ends reference cycles.
  std::vector<int> mExpanding;  // <use> elements being copied, for cycles
  QString mError;
  // Set by run() before writing and added to every mark's number.
  double mMarkBase = 0;
};

// A base of at least 2^40 with its lowest two bits clear, so that base plus
// a mark is exact in the text the renderer parses and in a double.
double randomMarkBase() {
  // The key is below 2^30, so key×4 is below 2^32. The base therefore lies in [2^40, 2^40+2^32),
  // far below 2^53, where doubles still hold every integer exactly.
  const quint64 key = QRandomGenerator::global()->bounded(quint32(1) << 30);
  return double((quint64(1) << 40) + key * 4);
}

bool Rewriter::parse() {
  QXmlStreamReader reader(mBytes);
  // The count of '<' is an upper bound on the elements, since end tags and comments are counted
  // too, and it is capped so that a huge input does not reserve without limit.
  mNodes.reserve(std::size_t(std::min(mBytes.count('<'), kMostElements)));
  std::vector<int> stack;
  int skipped = 0;  // depth inside an element of another namespace
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    // The check runs after every token and its answer replaces the error, so any token it rejects
    // stops parsing at once.
    if (mCheck) mError = mCheck(reader);
    if (failed()) return false;
    switch (token) {
      case QXmlStreamReader::StartElement: {
        // An element in a foreign namespace raises `skipped`, and so does everything below it
        // until the matching end tag brings it back to zero. Elements without a namespace count as
        // SVG.
        if (skipped || !(reader.namespaceUri().isEmpty() || reader.namespaceUri() == kSvgNs)) {
          ++skipped;
          break;
        }
        Node n;
        n.name = reader.name().toString();
        n.parent = stack.empty() ? -1 : stack.back();
        n.name = shared(n.name);
        const QXmlStreamAttributes attributes = reader.attributes();
        n.attributes.reserve(std::size_t(attributes.size()));
        for (const QXmlStreamAttribute& a : attributes) {
          const QStringView space = a.namespaceUri();
          if (!space.isEmpty() && space != kXlinkNs && space != kXmlNs) continue;
          n.attributes.push_back({shared(a.name().toString()), a.value().toString(),
                                  space.isEmpty()   ? Space::None
                                  : space == kXmlNs ? Space::Xml
                                                    : Space::Xlink});
        }
        const int index = int(mNodes.size());
        const QString id = attr(n, QStringLiteral("id")).trimmed().toString();
        // The first element with an id keeps it; later duplicates cannot take it over.
        if (!id.isEmpty() && !mIds.contains(id)) mIds.insert(id, index);
        mNodes.push_back(std::move(n));
        if (!stack.empty()) mNodes[stack.back()].children.push_back(index);
        stack.push_back(index);
        break;
      }
      case QXmlStreamReader::EndElement:
        if (skipped)
          --skipped;
        else if (!stack.empty())
          stack.pop_back();
        break;
      case QXmlStreamReader::Characters: {
        // Characters are kept only directly under text elements and <style>; whitespace between
        // other elements is dropped.
        if (skipped || stack.empty()) break;
        const QString& parent = mNodes[stack.back()].name;
        if (!isText(parent) && parent != u"style") break;
        Node t;
        t.text = reader.text().toString();
        t.parent = stack.back();
        mNodes[stack.back()].children.push_back(int(mNodes.size()));
        mNodes.push_back(std::move(t));
        break;
      }
      default:
        break;
    }
  }
  // A reader error, an empty tree or a root that is not <svg> makes run() hand the input back as
  // it is, without an error unless the token check or a limit set one.
  return !reader.hasError() && !mNodes.empty() && mNodes[0].name == u"svg";
}

QString Rewriter::shared(const QString& name) {
  // Equal names share one stored QString, so the many elements of a large file do not each
  // allocate their own copy of "path" or "fill".
  auto it = mNames.constFind(name);
  if (it == mNames.cend()) it = mNames.insert(name);
  return *it;
}

int Rewriter::target(const QString& href) const {
  // Only "#id" references resolve; an external or empty href, or an unknown id, gives −1.
  if (!href.startsWith(u'#')) return -1;
  return mIds.value(href.mid(1), -1);
}

void Rewriter::start(const QString& name) {
  // The limits are checked before each element is opened. The element is still written, so start()
  // and end() stay paired, and the error stops the callers at their next failed() check. The
  // output size is checked against what was written before this element.
  if (++mElements > kMostElements)
    mError = QStringLiteral("в рисунке больше %1 элементов, считая копии по ссылкам <use>: он слишком сложен")
                 .arg(kMostElements);
  else if (mBuffer.size() > kMostOutput)
    mError = QStringLiteral("копии по ссылкам <use> занимают больше %1 МБ: рисунок слишком сложен")
                 .arg(kMostOutput / (1024 * 1024));
  else if (mDepth + 1 > kMostDepth)
    mError = QStringLiteral("ссылки <use> вкладывают элементы глубже %1 уровней").arg(kMostDepth);
  mXml.writeStartElement(name);
  // Each opened element gets its own SureFill level; a <switch> makes its level and everything
  // below it unsure, since only one child is drawn.
  mSure.enter(name == u"switch");
  ++mDepth;
}

void Rewriter::end() {
  // Must follow every start(), so that the writer, the SureFill levels and `mDepth` stay balanced.
  mXml.writeEndElement();
  mSure.leave();
  --mDepth;
}

void Rewriter::copyAttributes(const Node& n, bool withTransform, const QStringList& skip) {
  // Clip paths and masks are applied by emitGoverned, and filters and markers are left out; so
  // none of the governing attributes is copied.
  static const QStringList paints = {"fill", "stroke", "color", "stop-color"};
  static const QStringList governing = {"clip-path",    "mask",       "filter",    "marker",
                                        "marker-start", "marker-mid", "marker-end"};
  for (const Attribute& a : n.attributes) {
    const QString& name = a.name;
    // xml: attributes are written directly, and so is href, always as xlink:href since the root
    // declares that prefix; neither passes through SureFill.
    if (a.space == Space::Xml) {
      mXml.writeAttribute(QStringLiteral("xml:") + name, a.value);
      continue;
    }
    if (name == u"href") {
      if (!skip.contains(name)) mXml.writeAttribute(QStringLiteral("xlink:href"), a.value);
      continue;
    }
    // Attributes in the xlink namespace other than href are dropped here.
    if (a.space != Space::None || skip.contains(name) || governing.contains(name)) continue;
    if (name == u"transform" && !withTransform) continue;
    if (name == u"style") {
      QString style = a.value;
      // A display that `skip` names goes from the style too.
      if (skip.contains(QStringLiteral("display"))) {
        // Declarations are split on ';' and the part before the first ':' is compared, so "
        // display : none" is removed as well.
        QStringList kept;
        for (const QString& decl : style.split(u';'))
          if (decl.section(u':', 0, 0).trimmed() != u"display") kept << decl;
        style = kept.join(u';');
      }
      // The style and the paint attributes pass through `mPaint`, which was built with the ids of
      // the document's patterns.
      write(name, mPaint->value(style));
    } else if (paints.contains(name)) {
      write(name, mPaint->value(a.value));
    } else if (name.endsWith(QLatin1String("opacity")) && a.value.trimmed().endsWith(u'%')) {
      // The renderer reads no percentages here; "0%" would be opaque.
      const double v = a.value.trimmed().chopped(1).toDouble() / 100;
      write(name, QString::number(v));
    } else {
      write(name, a.value);
    }
  }
}

void Rewriter::write(const QString& name, const QString& value) {
  // Every attribute written through here also reaches SureFill, which judges whether the element
  // surely shows.
  mXml.writeAttribute(name, value);
  mSure.take(name, value);
}

// The points a shape surely gives the recorder, added up; past the limit
// the rewrite stops.
void Rewriter::countPoints(const Node& n) {
  // A shape counts only when no style sheet exists and its paint surely shows; anything uncertain
  // adds nothing, so the total stays a lower bound. Shapes other than paths, polylines and
  // polygons add nothing either.
  if (!mCountPoints || !mSure.sure()) return;
  if (n.name == u"path")
    mLeastPoints += leastPathPoints(attr(n, QStringLiteral("d")));
  else if (n.name == u"polyline" || n.name == u"polygon")
    mLeastPoints += leastListPoints(attr(n, QStringLiteral("points")));
  if (mLeastPoints > mMostPoints) mOverPoints = true;
}

void Rewriter::writeMark(Mark mark) {
  // A one-unit stroked line whose miter limit carries the mark's number, base plus mark, printed
  // without decimals. The style sets every property that could hide the line, so inherited values
  // cannot suppress it.
  start(QStringLiteral("path"));
  mXml.writeAttribute(QStringLiteral("d"), QStringLiteral("M0 0h1"));
  mXml.writeAttribute(QStringLiteral("style"),
                      QStringLiteral("fill:none;stroke:#000;stroke-width:1;stroke-opacity:1;opacity:1;"
                                     "stroke-dasharray:none;display:inline;visibility:visible;"
                                     "stroke-miterlimit:%1")
                          .arg(QString::number(mMarkBase + int(mark), 'f', 0)));
  end();
}

void Rewriter::writeAreaShape(const Node& n, const QString& name, const QString& rule,
                              const QString& transform) {
  // Only the geometry is copied, so the paint of the clip or mask content cannot change how the
  // outline is drawn.
  static const QStringList geometry = {"d",  "x", "y",  "width", "height", "rx", "ry",    "cx",
                                       "cy", "r", "x1", "y1",    "x2",     "y2", "points"};
  start(name);
  for (const Attribute& a : n.attributes)
    if (a.space == Space::None && geometry.contains(a.name)) mXml.writeAttribute(a.name, a.value);
  if (!transform.isEmpty()) mXml.writeAttribute(QStringLiteral("transform"), transform);
  // Any rule other than "evenodd", including an empty one, becomes "nonzero". The Outline mark
  // tells the recorder that this stroke is an area outline, not a drawn line.
  mXml.writeAttribute(QStringLiteral("style"),
                      QStringLiteral("fill:none;fill-rule:%1;stroke:#000;stroke-width:1;"
                                     "stroke-opacity:1;opacity:1;stroke-dasharray:none;display:inline;"
                                     "visibility:visible;stroke-miterlimit:%2")
                          .arg(rule == u"evenodd" ? QStringLiteral("evenodd") : QStringLiteral("nonzero"),
                               QString::number(mMarkBase + int(Mark::Outline), 'f', 0)));
  end();
}

// The outlines of a clip path's or mask's content, as area outlines. A mask
// counts as a clip by its shapes, whatever their colours; a picture in it by
// its rectangle.
void Rewriter::emitArea(int i, QSizeF viewport, const QString& inheritedRule, bool mask) {
  if (failed()) return;
  const Node& n = mNodes[i];
  // Character nodes and elements with display:none add no area.
  if (n.name.isEmpty() || property(n, QStringLiteral("display")) == u"none") return;
  QString rule = property(n, mask ? QStringLiteral("fill-rule") : QStringLiteral("clip-rule"));
  // A mask's shapes inherit fill-rule and a clip's shapes inherit clip-rule; an empty value or
  // "inherit" takes the parent's rule.
  if (rule.isEmpty() || rule == u"inherit") rule = inheritedRule;
  const QString transform = attr(n, QStringLiteral("transform")).toString();
  if (isShape(n.name)) {
    writeAreaShape(n, n.name, rule, transform);
  } else if (n.name == u"image" && mask) {
    writeAreaShape(n, QStringLiteral("rect"), rule, transform);
  } else if (n.name == u"g" || n.name == u"a" || n.name == u"switch") {
    start(QStringLiteral("g"));
    if (!transform.isEmpty()) mXml.writeAttribute(QStringLiteral("transform"), transform);
    for (int c : n.children) emitArea(c, viewport, rule, mask);
    end();
  } else if (n.name == u"use") {
    const int ref = target(hrefOf(n));
    // The guard is the <use> element's own index, so a chain that comes back to a <use> already
    // being expanded stops there.
    if (ref < 0 || std::find(mExpanding.begin(), mExpanding.end(), i) != mExpanding.end()) return;
    mExpanding.push_back(i);
    const double x = lengthOf(attr(n, QStringLiteral("x")), viewport.width()).value_or(0);
    const double y = lengthOf(attr(n, QStringLiteral("y")), viewport.height()).value_or(0);
    start(QStringLiteral("g"));
    // The <use>'s own transform applies first and its translation inside it: transform="scale(2)"
    // with x="5" gives "scale(2) translate(5 0)".
    mXml.writeAttribute(
        QStringLiteral("transform"),
        transform + QStringLiteral(" translate(%1 %2)").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17));
    const Node& r = mNodes[ref];
    if (r.name == u"symbol" || r.name == u"svg") {
      const std::optional<QRectF> box = viewBoxOf(r);
      // The size comes from the <use>, else from the target, else from the viewport. A size that
      // is zero or negative, or an empty view box, adds no area.
      const double w =
          lengthOf(attr(n, QStringLiteral("width")), viewport.width())
              .value_or(
                  lengthOf(attr(r, QStringLiteral("width")), viewport.width()).value_or(viewport.width()));
      const double h =
          lengthOf(attr(n, QStringLiteral("height")), viewport.height())
              .value_or(
                  lengthOf(attr(r, QStringLiteral("height")), viewport.height()).value_or(viewport.height()));
      if (w > 0 && h > 0 && (!box || !box->isEmpty())) {
        start(QStringLiteral("g"));
        if (box)
          mXml.writeAttribute(QStringLiteral("transform"),
                              matrixText(viewBoxMapping(*box, w, h, aspectOf(r))));
        // The children of a target with a view box measure percentages against that box; without
        // one they use the placed size.
        for (int c : r.children) emitArea(c, box ? box->size() : QSizeF(w, h), rule, mask);
        end();
      }
    } else {
      emitArea(ref, viewport, rule, mask);
    }
    end();
    mExpanding.pop_back();
  }
}

// Writes an element, cut by its clip path and mask when it has them: the
// areas go first, in the element's own coordinates, then the element, then
// the ends of the areas.
void Rewriter::emitGoverned(int i, QSizeF viewport, const Body& body) {
  const Node& n = mNodes[i];
  std::vector<int> areas;
  // The clip path is taken first and the mask second, and only when the reference names an element
  // of the matching kind; any other reference is ignored.
  for (const QString& name : {QStringLiteral("clip-path"), QStringLiteral("mask")}) {
    const int ref = mIds.value(urlTarget(property(n, name)), -1);
    if (ref >= 0 && mNodes[ref].name == (name == u"mask" ? u"mask" : u"clipPath")) areas.push_back(ref);
  }
  if (areas.empty()) {
    body(true);
    return;
  }
  // The group carries the element's transform, so the areas are written in the element's own
  // coordinates, and body(false) then leaves the transform off the element itself.
  start(QStringLiteral("g"));
  const QStringView transform = attr(n, QStringLiteral("transform"));
  if (!transform.isEmpty()) mXml.writeAttribute(QStringLiteral("transform"), transform.toString());
  for (int ref : areas) {
    const Node& a = mNodes[ref];
    const bool mask = a.name == u"mask";
    // "objectBoundingBox" content is flagged with BeginBox so that the recorder can fit it to the
    // element's bounds.
    const bool box = attr(a, mask ? QStringLiteral("maskContentUnits") : QStringLiteral("clipPathUnits")) ==
                     u"objectBoundingBox";
    writeMark(box ? Mark::BeginBox : Mark::Begin);
    start(QStringLiteral("g"));
    const QStringView own = attr(a, QStringLiteral("transform"));
    // A clip path's own transform is kept, but a mask's is not written.
    if (!own.isEmpty() && !mask) mXml.writeAttribute(QStringLiteral("transform"), own.toString());
    QString rule = property(a, mask ? QStringLiteral("fill-rule") : QStringLiteral("clip-rule"));
    for (int c : a.children) emitArea(c, viewport, rule, mask);
    end();
  }
  body(false);
  // One End mark for each Begin. For an element with both a clip and a mask the order is: Begin,
  // clip outlines, Begin, mask outlines, the element, End, End.
  for (std::size_t k = 0; k < areas.size(); ++k) writeMark(Mark::End);
  end();
}

// A nested <svg>, or a <symbol> or <svg> that a <use> places: its view box
// maps onto its viewport, which cuts what lies outside, as in a browser.
void Rewriter::emitViewport(int t, QSizeF viewport, const Node& sizes, bool placedByUse) {
  const Node& n = mNodes[t];
  auto length = [&](const QString& name, double whole, double fallback) {
    // For a <use>, each size present on the <use>, even an empty one, overrides the target's; a
    // nested <svg> passes an empty Node, so its own attributes count.
    if (hasAttr(sizes, name)) return lengthOf(attr(sizes, name), whole).value_or(fallback);
    return lengthOf(attr(n, name), whole).value_or(fallback);
  };
  // A placed target takes no x or y of its own, because emitUse has already translated by the
  // <use>'s x and y.
  const double x = placedByUse ? 0 : length(QStringLiteral("x"), viewport.width(), 0);
  const double y = placedByUse ? 0 : length(QStringLiteral("y"), viewport.height(), 0);
  const double w = length(QStringLiteral("width"), viewport.width(), viewport.width());
  const double h = length(QStringLiteral("height"), viewport.height(), viewport.height());
  const std::optional<QRectF> box = viewBoxOf(n);
  // A viewport of zero or negative size, or a view box of zero or negative size, shows nothing, so
  // nothing is written.
  if (!(w > 0 && h > 0) || (box && !(box->width() > 0 && box->height() > 0))) return;
  const QString overflow = property(n, QStringLiteral("overflow"));
  // Any overflow other than "visible" or "auto" cuts, including none given.
  const bool cut = overflow != u"visible" && overflow != u"auto";
  // One group holds the marks and the content, so that a <switch> above
  // takes them all or none.
  if (cut) {
    start(QStringLiteral("g"));
    writeMark(Mark::Begin);
    Node rect;
    for (auto [name, v] :
         {std::pair{"x", x}, std::pair{"y", y}, std::pair{"width", w}, std::pair{"height", h}})
      rect.attributes.push_back({QString::fromLatin1(name), QString::number(v, 'g', 17)});
    // The cutting rectangle is written in the parent's coordinates, before the mapping below
    // applies.
    writeAreaShape(rect, QStringLiteral("rect"), QString(), QString());
  }
  start(QStringLiteral("g"));
  // A symbol shows wherever a <use> places it, even when it says display:
  // none, as symbols in sprite sheets often do.
  QStringList skip = {"x", "y", "width", "height", "viewBox", "preserveAspectRatio", "id", "overflow"};
  if (n.name == u"symbol") skip << QStringLiteral("display");
  copyAttributes(n, false, skip);
  QTransform mapping = QTransform::fromTranslate(x, y);
  // In Qt's row-vector order the view box mapping applies first and the translation after it. For
  // example, x=10 with a box of 0 0 50 50 in w=h=100 scales by 2 and then moves by 10.
  if (box) mapping = viewBoxMapping(*box, w, h, aspectOf(n)) * mapping;
  mXml.writeAttribute(QStringLiteral("transform"), matrixText(mapping));
  // Children measure percentages against the view box, or against the viewport's own size when
  // there is none.
  const QSizeF inner = box ? box->size() : QSizeF(w, h);
  for (int c : n.children) emitNode(c, inner);
  end();
  if (cut) {
    writeMark(Mark::End);
    end();
  }
}

void Rewriter::emitUse(int i, QSizeF viewport) {
  const Node& n = mNodes[i];
  const int ref = target(hrefOf(n));
  if (ref < 0 || std::find(mExpanding.begin(), mExpanding.end(), i) != mExpanding.end()) return;
  const QString& name = mNodes[ref].name;
  // Only targets that can draw are placed; a <use> that names a gradient, a clip path or similar
  // writes nothing.
  if (!(isShape(name) || isText(name) || name == u"g" || name == u"a" || name == u"switch" ||
        name == u"svg" || name == u"symbol" || name == u"use"))
    return;
  mExpanding.push_back(i);
  emitGoverned(i, viewport, [&](bool withTransform) {
    const double x = lengthOf(attr(n, QStringLiteral("x")), viewport.width()).value_or(0);
    const double y = lengthOf(attr(n, QStringLiteral("y")), viewport.height()).value_or(0);
    start(QStringLiteral("g"));
    // The group keeps the <use>'s paint and other attributes for the copy to inherit, and drops
    // its placement and reference, which the transform and the expansion replace.
    copyAttributes(n, false, {"x", "y", "width", "height", "href", "transform"});
    // Without `withTransform`, the <use>'s own transform is already on the group that emitGoverned
    // wrote, and only the translation is added here.
    QString transform = withTransform ? attr(n, QStringLiteral("transform")).toString() : QString();
    transform += QStringLiteral(" translate(%1 %2)").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17);
    mXml.writeAttribute(QStringLiteral("transform"), transform.trimmed());
    if (name == u"svg" || name == u"symbol")
      emitViewport(ref, viewport, n, true);
    else
      emitNode(ref, viewport);
    end();
  });
  mExpanding.pop_back();
}

// Text as it is, with its spans.
void Rewriter::emitCopy(int i) {
  if (failed()) return;
  const Node& n = mNodes[i];
  // Character nodes are written as they stand.
  if (n.name.isEmpty()) {
    mXml.writeCharacters(n.text);
    return;
  }
  // Any other element inside text is dropped with its whole content.
  if (!isText(n.name) && n.name != u"a") return;
  // A link inside text becomes a <tspan>, so that its words stay in place while nothing of the
  // link is kept.
  start(n.name == u"a" ? QStringLiteral("tspan") : n.name);
  copyAttributes(n, true, {});
  for (int c : n.children) emitCopy(c);
  end();
}

void Rewriter::emitNode(int i, QSizeF viewport) {
  if (failed()) return;
  const Node& n = mNodes[i];
  const QString& name = n.name;
  if (isShape(name)) {
    emitGoverned(i, viewport, [&](bool withTransform) {
      start(name);
      copyAttributes(n, withTransform, {});
      countPoints(n);
      end();
    });
  } else if (name == u"g" || name == u"a" || name == u"switch") {
    // A link is written as a plain group, while a <switch> stays a <switch> so that the renderer
    // still chooses one child.
    emitGoverned(i, viewport, [&](bool withTransform) {
      start(name == u"switch" ? name : QStringLiteral("g"));
      copyAttributes(n, withTransform, {});
      for (int c : n.children) emitNode(c, viewport);
      end();
    });
  } else if (name == u"text") {
    emitGoverned(i, viewport, [&](bool withTransform) {
      start(name);
      copyAttributes(n, withTransform, {});
      // The children go through emitCopy, which keeps only the characters and the text spans.
      for (int c : n.children) emitCopy(c);
      end();
    });
  } else if (name == u"use") {
    emitUse(i, viewport);
  } else if (name == u"svg") {
    // The nested viewport writes the <svg>'s own attributes itself, so the `withTransform` flag
    // goes unused.
    emitGoverned(i, viewport, [&](bool) { emitViewport(i, viewport, Node(), false); });
  }
  // Everything else draws nothing by itself: definitions (defs, clipPath,
  // mask, marker, pattern, symbol, gradients), metadata, pictures, filters,
  // animations and elements the renderer does not know.
}

VisibleDocument Rewriter::run() {
  VisibleDocument result;
  // Before any output is written, an error from parsing is returned as the result's error; without
  // one, the input goes back as the document.
  if (!parse()) {
    if (failed())
      result.error = mError;
    else
      result.document = mBytes;
    return result;
  }
  mMarkBase = randomMarkBase();
  result.markBase = mMarkBase;
  const Node& root = mNodes[0];
  // The page: what the root's view box and size show.
  const std::optional<QRectF> box = viewBoxOf(root);
  // The whole is 0 because percentages are refused just below, whatever they would give.
  const std::optional<double> width = lengthOf(attr(root, QStringLiteral("width")), 0);
  const std::optional<double> height = lengthOf(attr(root, QStringLiteral("height")), 0);
  const bool sized = width && height && *width > 0 && *height > 0 &&
                     !attr(root, QStringLiteral("width")).endsWith(u'%') &&
                     !attr(root, QStringLiteral("height")).endsWith(u'%');
  // With neither a usable view box nor a fixed size, percentages are measured against 100×100 and
  // the page is left as the result's default.
  QSizeF viewport(100, 100);
  if (box && box->width() > 0 && box->height() > 0) {
    viewport = box->size();
    result.page = *box;
    result.pageSize = box->size();
    if (sized) {
      result.pageSize = QSizeF(*width, *height);
      const AspectRule rule = aspectOf(root);
      if (!rule.none) {
        // Example: a box of 0 0 100 50 on a 200×200 page with "meet" gives s = min(2, 4) = 2. The
        // shown area is 100×100, so the page starts at y = 0 − (100−50)×0.5 = −25, giving 0 −25
        // 100 100.
        const double s = rule.slice ? std::max(*width / box->width(), *height / box->height())
                                    : std::min(*width / box->width(), *height / box->height());
        const QSizeF shown(*width / s, *height / s);
        result.page = QRectF(QPointF(box->x() - (shown.width() - box->width()) * rule.ax,
                                     box->y() - (shown.height() - box->height()) * rule.ay),
                             shown);
      }
    }
  } else if (sized) {
    viewport = QSizeF(*width, *height);
    result.page = QRectF(QPointF(0, 0), viewport);
    result.pageSize = viewport;
  }

  // A single <style> element anywhere turns point counting off for the whole document.
  mCountPoints = std::none_of(mNodes.begin(), mNodes.end(), [](const Node& n) { return n.name == u"style"; });
  QSet<QString> patterns;
  // The ids of <pattern> elements tell the paint rewriter which url() references point at
  // patterns.
  for (auto it = mIds.cbegin(); it != mIds.cend(); ++it)
    if (mNodes[it.value()].name == u"pattern") patterns.insert(it.key());
  mPaint.emplace(patterns);

  mBuffer.open(QIODevice::WriteOnly);
  mXml.setDevice(&mBuffer);
  mXml.writeStartDocument();
  start(QStringLiteral("svg"));
  mXml.writeAttribute(QStringLiteral("xmlns"), kSvgNs);
  mXml.writeAttribute(QStringLiteral("xmlns:xlink"), kXlinkNs);
  // A view box without area shows nothing, as in a browser; the renderer
  // would refuse the whole document for it.
  const bool shows = !box || (box->width() > 0 && box->height() > 0);
  // A view box of zero or negative size is dropped from the root, and no content is written below.
  copyAttributes(root, true, shows ? QStringList{"xmlns"} : QStringList{"xmlns", "viewBox"});
  // Gradients and style sheets apply wherever they stand; they go first, so
  // that every shape finds them, and nothing else from their containers.
  start(QStringLiteral("defs"));
  // Copies a whole subtree, characters included, with every attribute written through
  // copyAttributes.
  std::function<void(int)> copyAll = [&](int i) {
    const Node& n = mNodes[i];
    if (n.name.isEmpty()) return mXml.writeCharacters(n.text);
    start(n.name);
    copyAttributes(n, true, {});
    for (int c : n.children) copyAll(c);
    end();
  };
  for (int i = 1; i < int(mNodes.size()) && !failed(); ++i) {
    const Node& n = mNodes[i];
    // A gradient that stands inside another gradient is copied with its parent, so only the
    // outermost one starts a copy; every other node has a parent, since index 0 is the only root.
    if ((n.name == u"linearGradient" || n.name == u"radialGradient") &&
        !(mNodes[n.parent].name.endsWith(QLatin1String("Gradient"))))
      copyAll(i);
  }
  end();
  // Every style sheet, wherever it stood, is written at the top level after the definitions, its
  // character runs joined and rewritten by `mPaint`.
  for (int i = 1; i < int(mNodes.size()) && !failed(); ++i) {
    const Node& n = mNodes[i];
    if (n.name != u"style") continue;
    start(QStringLiteral("style"));
    copyAttributes(n, true, {});
    QString text;
    for (int c : n.children) text += mNodes[c].text;
    mXml.writeCharacters(mPaint->sheet(text));
    end();
  }
  if (shows)
    for (int c : root.children) emitNode(c, viewport);
  end();
  mXml.writeEndDocument();
  // The count is reported even when the rewrite fails, so that a refusal can say how many points
  // were found.
  result.leastPoints = mLeastPoints;
  if (failed()) {
    result.error = mError;
    return result;
  }
  result.document = mBuffer.data();
  return result;
}

}  // namespace

// Builds a fresh rewriter for each call, since its state serves one document only.
VisibleDocument visibleDocument(const QByteArray& bytes, const TokenCheck& check, qsizetype mostPoints) {
  return Rewriter(bytes, check, mostPoints).run();
}

}  // namespace laserpic::shapes::svg
