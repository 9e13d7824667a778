// SPDX-License-Identifier: GPL-3.0-or-later
#include "hershey_font.h"

#include <QLineF>
#include <QRectF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

extern "C" {
#include <hersheyfont.h>
}

namespace laserpic::shapes {
namespace {

// The collection's Cyrillic face keeps its letters in the slots of a
// phonetic keyboard. Two of its letters are wrong: its capital Й lacks the
// breve, which the other Cyrillic face has, and its small э is the capital.
constexpr const char* kCyrillicFace = "cyrillic";
constexpr const char* kCyrillicSecondFace = "cyrilc_1";

struct CyrillicSlot {
  char32_t letter;
  char slot;
  bool secondFace = false;
};

constexpr CyrillicSlot kCyrillic[] = {
    {U'А', 'A'}, {U'Б', 'B'}, {U'В', 'V'},       {U'Г', 'G'}, {U'Д', 'D'}, {U'Е', '['}, {U'Ж', 'H'},
    {U'З', 'Z'}, {U'И', 'I'}, {U'Й', 'J', true}, {U'К', 'K'}, {U'Л', 'L'}, {U'М', 'M'}, {U'Н', 'N'},
    {U'О', 'O'}, {U'П', 'P'}, {U'Р', 'R'},       {U'С', 'S'}, {U'Т', 'T'}, {U'У', 'Y'}, {U'Ф', 'F'},
    {U'Х', 'X'}, {U'Ц', '`'}, {U'Ч', 'J'},       {U'Ш', 'Q'}, {U'Щ', 'W'}, {U'Ъ', ']'}, {U'Ы', '$'},
    {U'Ь', '_'}, {U'Э', 'C'}, {U'Ю', 'U'},       {U'Я', '^'}, {U'а', 'a'}, {U'б', 'b'}, {U'в', 'v'},
    {U'г', 'g'}, {U'д', 'd'}, {U'е', '{'},       {U'ж', 'h'}, {U'з', 'z'}, {U'и', 'i'}, {U'й', 'e'},
    {U'к', 'k'}, {U'л', 'l'}, {U'м', 'm'},       {U'н', 'n'}, {U'о', 'o'}, {U'п', 'p'}, {U'р', 'r'},
    {U'с', 's'}, {U'т', 't'}, {U'у', 'y'},       {U'ф', 'f'}, {U'х', 'x'}, {U'ц', '%'}, {U'ч', 'j'},
    {U'ш', 'q'}, {U'щ', 'w'}, {U'ъ', '|'},       {U'ы', '&'}, {U'ь', '~'}, {U'ю', 'u'}, {U'я', '}'},
};

struct FaceDeleter {
  void operator()(hershey_font* f) const { hershey_font_free(f); }
};
using Face = std::unique_ptr<hershey_font, FaceDeleter>;

Face loadFace(const QString& name) { return Face(hershey_font_load(name.toLatin1().constData())); }

double distanceToStroke(const QPointF& p, const Stroke& s) {
  double best = std::numeric_limits<double>::max();
  const size_t n = s.points.size();
  const size_t segments = s.closed ? n : n - 1;
  for (size_t i = 0; i < std::max<size_t>(segments, 1); ++i) {
    const QPointF a = s.points[i], b = s.points[(i + 1) % n];
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, QLineF(p, a + ab * t).length());
  }
  return best;
}

// Whether every part of `s` runs within `reach` of the strokes kept so far.
bool runsAlongside(const Stroke& s, const Drawing& glyph, const std::vector<char>& kept, size_t self,
                   double reach) {
  const size_t n = s.points.size();
  const size_t segments = s.closed ? n : n - 1;
  for (size_t i = 0; i < std::max<size_t>(segments, 1); ++i) {
    const QPointF a = s.points[i], b = s.points[(i + 1) % n];
    const int samples = std::max(1, static_cast<int>(std::ceil(QLineF(a, b).length() / 0.5)));
    for (int k = 0; k <= samples; ++k) {
      const QPointF p = a + (b - a) * (double(k) / samples);
      bool near = false;
      for (size_t j = 0; j < glyph.size() && !near; ++j)
        near = j != self && kept[j] && distanceToStroke(p, glyph[j]) <= reach;
      if (!near) return false;
    }
  }
  return true;
}

// The heavier faces draw thick parts as two or three lines side by side. On
// a laser they merge into one line and only cost points, so a line that runs
// all along another one of the same letter is dropped, shortest first.
void dropDoubledStrokes(Drawing* glyph) {
  constexpr double kReach = 1.5;  // font units; the faces double a line 1 unit apart
  std::vector<size_t> order(glyph->size());
  std::vector<double> length(glyph->size(), 0);
  for (size_t i = 0; i < glyph->size(); ++i) {
    order[i] = i;
    const auto& pts = (*glyph)[i].points;
    for (size_t k = 1; k < pts.size(); ++k) length[i] += QLineF(pts[k - 1], pts[k]).length();
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return length[a] < length[b]; });
  std::vector<char> kept(glyph->size(), 1);
  for (size_t i : order)
    if (runsAlongside((*glyph)[i], *glyph, kept, i, kReach)) kept[i] = 0;
  Drawing out;
  for (size_t i = 0; i < glyph->size(); ++i)
    if (kept[i]) out.push_back(std::move((*glyph)[i]));
  *glyph = std::move(out);
}

// The library counts Y upwards from the baseline; drawings count it down.
std::optional<Glyph> glyphOf(hershey_font* face, char slot) {
  const hershey_glyph* g = hershey_font_glyph(face, static_cast<unsigned char>(slot));
  if (!g || g->width == 0) return std::nullopt;
  Glyph out;
  out.advance = g->width;
  for (const hershey_path* p = g->paths; p; p = p->next) {
    Stroke s;
    for (int i = 0; i < p->nverts; ++i) s.points.emplace_back(p->verts[i].x, -p->verts[i].y);
    // A line that ends where it began is a loop; as an open line the walk
    // would draw it twice.
    if (s.points.size() > 3 && s.points.front() == s.points.back()) {
      s.points.pop_back();
      s.closed = true;
    }
    if (!s.points.empty()) out.strokes.push_back(std::move(s));
  }
  dropDoubledStrokes(&out.strokes);
  return out;
}

// Ё and ё are Е and е with two dots, each a diamond one unit across, at the
// height where the face puts the breve of Й and й.
Glyph withDiaeresis(Glyph base, double centreY) {
  const double middle = base.advance / 2;
  for (double dx : {-3.5, 3.5}) {
    const QPointF c(middle + dx, centreY);
    base.strokes.push_back(
        {{c + QPointF(0, -1), c + QPointF(1, 0), c + QPointF(0, 1), c + QPointF(-1, 0)}, true});
  }
  return base;
}

// A small letter drawn as its capital at the height of the small letters.
Glyph smallFromCapital(Glyph capital) {
  constexpr double kFactor = 14.0 / 21.0;  // x-height over cap height
  const double bearing = 2;
  for (Stroke& s : capital.strokes)
    for (QPointF& p : s.points) p = QPointF(bearing + (p.x() - bearing) * kFactor, p.y() * kFactor);
  capital.advance = bearing * 2 + (capital.advance - bearing * 2) * kFactor;
  return capital;
}

// `d` scaled by `scale` about `from`, which lands on `to`.
Drawing placed(const Drawing& d, const QPointF& from, double scale, const QPointF& to) {
  Drawing out = d;
  for (Stroke& s : out)
    for (QPointF& p : s.points) p = to + (p - from) * scale;
  return out;
}

void append(Drawing* to, const Drawing& more) { to->insert(to->end(), more.begin(), more.end()); }

Stroke line(const QPointF& a, const QPointF& b) { return {{a, b}, false}; }

using Marks = std::vector<std::pair<char32_t, Glyph>>;
using GlyphOf = std::function<const Glyph*(char32_t)>;

// The face's heights the marks are drawn to: capitals and small letters.
constexpr double kCap = HersheyFont::kCapHeight;
constexpr double kSmall = 14;

// Quotes are the face's comma: on the baseline, at the top of the
// capitals, or there turned round; alone or two side by side.
void addQuotes(const GlyphOf& glyph, Marks& out) {
  if (const Glyph* comma = glyph(U',')) {
    const QRectF box = boundsOf(comma->strokes).rect();
    const QPointF raise(0, -kCap - box.top());
    const struct {
      char32_t mark;
      bool high, turned, twice;
    } quotes[] = {{U'\u201A', false, false, false}, {U'\u2018', true, true, false},
                  {U'\u2019', true, false, false},  {U'\u201E', false, false, true},
                  {U'\u201C', true, true, true},    {U'\u201D', true, false, true}};
    for (const auto& q : quotes) {
      Glyph one = *comma;
      if (q.turned)
        for (Stroke& s : one.strokes)
          for (QPointF& p : s.points) p = box.center() * 2 - p;
      if (q.high) one.strokes = placed(one.strokes, {}, 1, raise);
      if (q.twice) {
        const double shift = box.width() + 3;
        append(&one.strokes, placed(one.strokes, {}, 1, {shift, 0}));
        one.advance += shift;
      }
      out.emplace_back(q.mark, std::move(one));
    }
  }
}

// Hyphens and the minus are the face's hyphen.
void addHyphens(const GlyphOf& glyph, Marks& out) {
  if (const Glyph* hyphen = glyph(U'-'))
    for (const char32_t mark : {U'\u2010', U'\u2011', U'\u2212'}) out.emplace_back(mark, *hyphen);
}

// Guillemets: two angles of < or >, half as high as a small letter, on
// the middle of the small letters; the single ones are one such angle.
void addGuillemets(const GlyphOf& glyph, Marks& out) {
  const struct {
    char32_t mark;
    char32_t from;
    int angles;
  } guillemets[] = {{U'«', U'<', 2}, {U'»', U'>', 2}, {U'‹', U'<', 1}, {U'›', U'>', 1}};
  for (const auto& q : guillemets) {
    const Glyph* g = glyph(q.from);
    if (!g) continue;
    const QRectF box = boundsOf(g->strokes).rect();
    if (box.height() <= 0) continue;
    const double scale = kSmall / 2 / box.height();
    const double width = box.width() * scale, bearing = 3;
    Glyph angles;
    for (int i = 0; i < q.angles; ++i)
      append(&angles.strokes,
             placed(g->strokes, box.topLeft(), scale, {bearing + width * 0.75 * i, -kSmall * 3 / 4}));
    angles.advance = bearing * 2 + width * (1 + 0.75 * (q.angles - 1));
    out.emplace_back(q.mark, std::move(angles));
  }
}

// Dashes at the hyphen's height: the en dash (and the figure dash) as
// long as the hyphen, the em dash (and the bar) as wide as the letters'
// em, the capital height over 0.7.
void addDashes(const GlyphOf& glyph, Marks& out) {
  if (const Glyph* hyphen = glyph(U'-')) {
    const QRectF box = boundsOf(hyphen->strokes).rect();
    const double rightBearing = hyphen->advance - box.right();
    const double en = box.width(), em = std::round(kCap / 0.7);
    for (const auto& [mark, length] :
         {std::pair{U'–', en}, std::pair{U'‒', en}, std::pair{U'—', em}, std::pair{U'―', em}}) {
      Glyph dash;
      dash.strokes.push_back(line({box.left(), box.center().y()}, {box.left() + length, box.center().y()}));
      dash.advance = box.left() + length + rightBearing;
      out.emplace_back(mark, std::move(dash));
    }
  }
}

// № is N and a small raised o with a bar under it.
void addNumero(const GlyphOf& glyph, Marks& out) {
  const Glyph* n = glyph(U'N');
  const Glyph* o = glyph(U'o');
  if (n && o) {
    const QRectF nBox = boundsOf(n->strokes).rect(), oBox = boundsOf(o->strokes).rect();
    const double scale = 0.5;
    const double left = nBox.right() + 2;
    Glyph numero = *n;
    append(&numero.strokes, placed(o->strokes, oBox.topLeft(), scale, {left, -kCap}));
    const double bar = -kCap + oBox.height() * scale + 2.5;
    numero.strokes.push_back(line({left, bar}, {left + oBox.width() * scale, bar}));
    numero.advance = left + oBox.width() * scale + (n->advance - nBox.right());
    out.emplace_back(U'№', std::move(numero));
  }
}

// ° is a small o at the top of the capitals, • one at the hyphen's height.
void addDegreeAndBullet(const GlyphOf& glyph, Marks& out) {
  const Glyph* o = glyph(U'o');
  const Glyph* hyphen = glyph(U'-');
  if (o) {
    const QRectF oBox = boundsOf(o->strokes).rect();
    const double scale = 0.4, bearing = 3;
    Glyph degree;
    degree.strokes = placed(o->strokes, oBox.topLeft(), scale, {bearing, -kCap});
    degree.advance = bearing * 2 + oBox.width() * scale;
    if (hyphen) {
      Glyph bullet = degree;
      const double middle = boundsOf(hyphen->strokes).rect().center().y();
      bullet.strokes = placed(o->strokes, oBox.center(), scale, {bearing + oBox.width() * scale / 2, middle});
      out.emplace_back(U'•', std::move(bullet));
    }
    out.emplace_back(U'°', std::move(degree));
  }
}

// · is the full stop at the hyphen's height.
void addMiddleDot(const GlyphOf& glyph, Marks& out) {
  const Glyph* stop = glyph(U'.');
  const Glyph* hyphen = glyph(U'-');
  if (stop && hyphen) {
    const QRectF box = boundsOf(stop->strokes).rect();
    out.emplace_back(U'·', Glyph{placed(stop->strokes, box.center(), 1,
                                        {box.center().x(), boundsOf(hyphen->strokes).rect().center().y()}),
                                 stop->advance});
  }
}

// € is C and ₽ is P, each with bars across that reach out on the left.
void addBarredLetters(const GlyphOf& glyph, Marks& out) {
  const struct {
    char32_t mark;
    char32_t from;
    std::vector<double> bars;  // heights above the baseline, in capital heights
  } barred[] = {{U'€', U'C', {0.62, 0.38}}, {U'₽', U'P', {0.24}}};
  for (const auto& b : barred) {
    const Glyph* g = glyph(b.from);
    if (!g) continue;
    const QRectF box = boundsOf(g->strokes).rect();
    const double shift = 3;
    Glyph mark;
    mark.strokes = placed(g->strokes, {}, 1, {shift, 0});
    for (const double height : b.bars)
      mark.strokes.push_back(
          line({box.left(), -kCap * height}, {box.left() + shift + box.width() * 0.6, -kCap * height}));
    mark.advance = g->advance + shift;
    out.emplace_back(b.mark, std::move(mark));
  }
}

// × is + turned by 45 degrees, its arms as long as the +'s half-width;
// ± is + with a bar under it.
void addTimesAndPlusMinus(const GlyphOf& glyph, Marks& out) {
  if (const Glyph* plus = glyph(U'+')) {
    const QRectF box = boundsOf(plus->strokes).rect();
    const QPointF c = box.center();
    Glyph times = *plus;
    const double k = std::sqrt(0.5) * 0.75;
    for (Stroke& s : times.strokes)
      for (QPointF& p : s.points) {
        const QPointF d = p - c;
        p = c + QPointF((d.x() - d.y()) * k, (d.x() + d.y()) * k);
      }
    out.emplace_back(U'×', std::move(times));
    Glyph plusMinus = *plus;
    plusMinus.strokes = placed(plus->strokes, c, 0.8, c - QPointF(0, box.height() * 0.15));
    const double bar = c.y() + box.height() * 0.5;
    plusMinus.strokes.push_back(line({c.x() - box.width() * 0.4, bar}, {c.x() + box.width() * 0.4, bar}));
    out.emplace_back(U'±', std::move(plusMinus));
  }
}

// … is three full stops, closer than three in a row.
void addEllipsis(const GlyphOf& glyph, Marks& out) {
  if (const Glyph* stop = glyph(U'.')) {
    const QRectF box = boundsOf(stop->strokes).rect();
    const double step = box.width() + 4;
    Glyph dots = *stop;
    for (const int i : {1, 2}) append(&dots.strokes, placed(stop->strokes, {}, 1, {step * i, 0}));
    dots.advance = stop->advance + step * 2;
    out.emplace_back(U'…', std::move(dots));
  }
}

// Marks of Russian text the faces lack, drawn with the face's own lines, in
// its units: capitals 21 high, small letters 14, Y down from the baseline.
// A mark whose parts the face lacks stays missing.
Marks composedMarks(const GlyphOf& glyph) {
  Marks out;
  for (const auto add : {addQuotes, addHyphens, addGuillemets, addDashes, addNumero, addDegreeAndBullet,
                         addMiddleDot, addBarredLetters, addTimesAndPlusMinus, addEllipsis})
    add(glyph, out);
  return out;
}

}  // namespace

std::shared_ptr<const HersheyFont> HersheyFont::load(const QString& face, QString* error) {
  static std::mutex guard;
  static std::map<QString, std::shared_ptr<const HersheyFont>> loaded;
  const std::lock_guard lock(guard);
  if (const auto it = loaded.find(face); it != loaded.end()) return it->second;

  // Only plain names: the library turns the name into a file path.
  static const QRegularExpression plainName(QStringLiteral("^[a-z0-9_]{1,32}$"));
  Face latin = plainName.match(face).hasMatch() ? loadFace(face) : nullptr;
  if (!latin) {
    if (error) *error = QStringLiteral("Шрифт «hershey:%1» не найден").arg(face);
    return nullptr;
  }
  auto font = std::make_shared<HersheyFont>();
  for (char c = ' '; c <= '~'; ++c)
    if (auto g = glyphOf(latin.get(), c)) font->mGlyphs.emplace(char32_t(c), std::move(*g));

  // Without the Cyrillic faces Russian letters are reported as missing.
  const Face cyrillic = loadFace(QString::fromLatin1(kCyrillicFace));
  const Face second = loadFace(QString::fromLatin1(kCyrillicSecondFace));
  for (const CyrillicSlot& s : kCyrillic) {
    hershey_font* from = s.secondFace ? second.get() : cyrillic.get();
    if (!from) continue;
    if (auto g = glyphOf(from, s.slot)) font->mGlyphs.emplace(s.letter, std::move(*g));
  }
  if (const Glyph* e = font->glyph(U'Е')) font->mGlyphs.emplace(U'Ё', withDiaeresis(*e, -25.5));
  if (const Glyph* e = font->glyph(U'Э')) font->mGlyphs.emplace(U'э', smallFromCapital(*e));
  if (const Glyph* e = font->glyph(U'е')) font->mGlyphs.emplace(U'ё', withDiaeresis(*e, -18.5));
  for (auto& [mark, g] : composedMarks([&](char32_t c) { return font->glyph(c); }))
    font->mGlyphs.emplace(mark, std::move(g));

  loaded.emplace(face, font);
  return font;
}

const Glyph* HersheyFont::glyph(char32_t c) const {
  const auto it = mGlyphs.find(c);
  return it == mGlyphs.end() ? nullptr : &it->second;
}

}  // namespace laserpic::shapes
