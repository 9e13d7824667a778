#include "hershey_font.h"

#include <QLineF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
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

  loaded.emplace(face, font);
  return font;
}

const Glyph* HersheyFont::glyph(char32_t c) const {
  const auto it = mGlyphs.find(c);
  return it == mGlyphs.end() ? nullptr : &it->second;
}

}  // namespace laserpic::shapes
