// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <QRectF>

#include <algorithm>
#include <utility>

#include "model/russian_numbers.h"
#include "shapes/hershey_font.h"

namespace laserpic::shapes {
namespace {

// The fitter puts the longer side of a drawing onto this many field units.
constexpr double kFieldSpan = 251;

// Installed once at start, before any thread lays text out.
OutlineTextLayout& outlineLayout() {
  // A function-local static, built empty on first use; it stays empty until setOutlineTextLayout
  // installs a layout, and textDrawing tests that emptiness before calling it.
  static OutlineTextLayout layout;
  return layout;
}

// Keeps each missing character once, in the order it was first met, so a letter absent many times
// is reported only once.
void noteMissing(char32_t c, QList<char32_t>* missing) {
  if (!missing->contains(c)) missing->append(c);
}

// Moves only the strokes from index `from` to the end, which lets a caller shift just the glyph it
// has appended.
void moveStrokes(Drawing* drawing, size_t from, QPointF by) {
  for (size_t i = from; i < drawing->size(); ++i)
    for (QPointF& p : (*drawing)[i].points) p += by;
}

// Lines one under the other, each centred on the widest.
void centreLines(Drawing* drawing, const std::vector<size_t>& lineStart, const std::vector<double>& width) {
  // Needs at least one width; layOutHershey pushes one per line and textLines always gives at
  // least one line. For widths 100 and 60, the second line moves right by 20.
  const double widest = *std::max_element(width.begin(), width.end());
  for (size_t i = 0; i < lineStart.size(); ++i) {
    // A line's strokes run from its start to the next line's start, and the last line's run to the
    // drawing's end. A line of only blanks or missing glyphs has an empty range.
    const size_t end = i + 1 < lineStart.size() ? lineStart[i + 1] : drawing->size();
    const QPointF shift((widest - width[i]) / 2, 0);
    for (size_t s = lineStart[i]; s < end; ++s)
      for (QPointF& p : (*drawing)[s].points) p += shift;
  }
}

bool layOutHershey(const QList<std::u32string>& lines, const QString& face, TextDrawing* out,
                   QList<char32_t>* missing) {
  // On failure the loader writes its own message into out->error, and textDrawing returns it
  // unchanged.
  const auto font = HersheyFont::load(face, &out->error);
  if (!font) return false;
  out->capHeight = HersheyFont::kCapHeight;
  const Glyph* space = font->glyph(U' ');
  // If the face has no space glyph, blanks advance 16 font units.
  const double spaceAdvance = space ? space->advance : 16;
  std::vector<size_t> lineStart;
  std::vector<double> width;
  // Each line starts its pen at x = 0, and sits li line spacings down. Trailing blanks still add
  // to the line's width, so they shift its centring.
  for (qsizetype li = 0; li < lines.size(); ++li) {
    lineStart.push_back(out->drawing.size());
    double x = 0;
    for (const char32_t c : lines[li]) {
      if (isTextBlank(c)) {
        x += spaceAdvance;
        continue;
      }
      const Glyph* g = font->glyph(c);
      if (!g) {
        noteMissing(c, missing);
        continue;
      }
      // Glyph strokes are copied in their own units, then moved by the pen position, so the font's
      // glyphs stay untouched.
      const size_t first = out->drawing.size();
      out->drawing.insert(out->drawing.end(), g->strokes.begin(), g->strokes.end());
      moveStrokes(&out->drawing, first, QPointF(x, li * HersheyFont::kLineSpacing));
      x += g->advance;
    }
    width.push_back(x);
  }
  // Centring waits until all lines are laid out, because it needs the widest one.
  centreLines(&out->drawing, lineStart, width);
  return true;
}

}  // namespace

OutlineTextLayout setOutlineTextLayout(OutlineTextLayout layout) {
  // Returns the layout it replaces, so a caller can put it back.
  return std::exchange(outlineLayout(), std::move(layout));
}

QString characterName(char32_t c) {
  // For example, Ж (0x416) becomes "U+0416": the number is zero-padded to four hex digits and
  // upper-cased.
  const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
  const QString glyph = QString::fromUcs4(&c, 1);
  if (!QChar::isPrint(c)) return code;
  return QStringLiteral("«%1» (%2)").arg(glyph, code);
}

// Blanks other than the line break move the pen like a space.
bool isTextBlank(char32_t c) { return c != U'\n' && QChar::isSpace(c); }

QList<std::u32string> textLines(const QString& text) {
  // Starting with one empty line means an empty text yields one empty line, and a trailing "\n"
  // yields an empty last line. Dropping "\r" makes "\r\n" act as "\n".
  QList<std::u32string> lines(1);
  for (const char32_t c : text.toStdU32String()) {
    if (c == U'\r') continue;
    if (c == U'\n')
      lines.append(std::u32string());
    else
      lines.back().push_back(c);
  }
  return lines;
}

TextDrawing textDrawing(const QString& text, const QString& font) {
  TextDrawing out;
  if (text.trimmed().isEmpty()) {
    out.error = QStringLiteral("Текст пуст");
    return out;
  }
  // QString::size counts UTF-16 units, so a character outside the BMP counts twice toward the
  // limit.
  if (text.size() > kMaxTextLength) {
    out.error = QStringLiteral("Текст длиннее %1 знаков: 256 точек его не покажут").arg(kMaxTextLength);
    return out;
  }
  const QString name = font.isEmpty() ? kDefaultTextFont : font;
  if (name.startsWith(kHersheyPrefix)) {
    QList<char32_t> missing;
    // For "hershey:rowmans", the prefix is stripped and the face "rowmans" is loaded.
    if (!layOutHershey(textLines(text), name.mid(kHersheyPrefix.size()), &out, &missing)) return out;
    for (char32_t c : missing) out.missing << characterName(c);
  } else {
    if (!outlineLayout()) {
      out.error = QStringLiteral("Контурные шрифты в этой программе недоступны");
      return out;
    }
    // The layout's result replaces the whole of out. Its ok only says the font worked, so ok is
    // cleared and the shared empty-drawing check below decides.
    out = outlineLayout()(text, name);
    if (!out.ok) return out;
    out.ok = false;
  }
  // Both paths end here. A text whose letters the face wholly lacks is refused, with those letters
  // listed.
  if (out.drawing.empty()) {
    out.error = QStringLiteral("В шрифте «%1» нет ни одного знака этого текста").arg(name);
    if (!out.missing.isEmpty()) out.error += QStringLiteral(": ") + out.missing.join(QStringLiteral(", "));
    return out;
  }
  out.ok = true;
  return out;
}

PlacedText placeText(const QString& text, const QString& font, const TextPlacement& placement) {
  PlacedText out;
  const TextDrawing laidOut = textDrawing(text, font);
  if (!laidOut.ok) {
    out.error = laidOut.error;
    return out;
  }
  QRectF box;
  for (const Stroke& s : laidOut.drawing)
    for (const QPointF& p : s.points) box |= QRectF(p, QSizeF(1e-9, 1e-9));
  const QPointF centre = placement.centre.value_or(QPointF(kFieldMiddle, kFieldMiddle));
  // An explicit height scales so a capital matches it: a capHeight of 20 and a height of 40 give a
  // scale of 2. The box centre lands on the chosen centre.
  if (placement.height > 0 && laidOut.capHeight > 0) {
    const double scale = placement.height / laidOut.capHeight;
    const QPointF from = box.center();
    out.drawing = laidOut.drawing;
    for (Stroke& s : out.drawing)
      for (QPointF& p : s.points) p = (p - from) * scale + centre;
    out.capHeight = placement.height;
  } else {
    // As large as the field allows, exactly as a fitted drawing, then moved.
    out.drawing = placedDrawing(laidOut.drawing, Placement::Fit);
    const QPointF by = centre - QPointF(kFieldMiddle, kFieldMiddle);
    if (!by.isNull()) moveStrokes(&out.drawing, 0, by);
    const double span = std::max(box.width(), box.height());
    // Fitting maps the longer side onto 251 units. So a span of 502 with capHeight 20 leaves
    // capitals 10 units high.
    out.capHeight = span > 0 ? laidOut.capHeight * kFieldSpan / span : 0;
  }
  if (out.capHeight < kLeastCapHeight) {
    // The result is cleared so that no drawing or warning outlives the refusal.
    out = PlacedText{};
    out.error = QStringLiteral("Буквы ниже одной единицы поля слились бы в точку: нужна высота не меньше %1")
                    .arg(kLeastCapHeight);
    return out;
  }
  if (!laidOut.missing.isEmpty())
    out.warnings << QStringLiteral("Нет в шрифте, пропущено: ") + laidOut.missing.join(QStringLiteral(", "));
  // Half a unit of slack: rounding keeps such points on the field.
  const QRectF field(-0.5, -0.5, 256, 256);
  // This is true when any point lies outside the field plus its half-unit slack.
  const bool outside = std::any_of(out.drawing.begin(), out.drawing.end(), [&](const Stroke& s) {
    return std::any_of(s.points.begin(), s.points.end(),
                       [&](const QPointF& p) { return !field.contains(p); });
  });
  if (outside)
    out.warnings << QStringLiteral("Текст не помещается в поле: выступающее за край прижато к краю");
  out.ok = true;
  return out;
}

namespace {

// Shared by both entry points: errors from placing or fitting pass through, and warnings are kept
// only on success, with any roughness warning added.
TextFigure figureOf(const PlacedText& placed, const std::function<FitResult(const Drawing&)>& fit) {
  TextFigure out;
  if (!placed.ok) {
    out.error = placed.error;
    return out;
  }
  out.fit = fit(placed.drawing);
  if (!out.fit.ok) {
    out.error = out.fit.error;
    return out;
  }
  out.ok = true;
  out.warnings = placed.warnings;
  if (const QString rough = roughnessWarning(out.fit, placed.capHeight); !rough.isEmpty())
    out.warnings << rough;
  return out;
}

}  // namespace

TextFigure textFigure(const QString& text, const QString& font, const TextPlacement& placement) {
  return figureOf(placeText(text, font, placement),
                  [](const Drawing& d) { return fitDrawing(d, Placement::Keep); });
}

TextFigure textAddedToFigure(const model::PointArray& x, const model::PointArray& y, const QString& text,
                             const QString& font, const TextPlacement& placement, const Fitter& fitter) {
  return figureOf(placeText(text, font, placement),
                  [&](const Drawing& d) { return addToFigure(x, y, d, fitter); });
}

QString roughnessWarning(const FitResult& fit, double capHeight) {
  // The mean step is walkLength / kPointCount. A step of 10 warns at capHeight 30, whose limit is
  // 7.5, but not at capHeight 40, whose limit of 10 is not exceeded.
  const double step = fit.walkLength / model::kPointCount;
  if (!fit.ok || capHeight <= 0 || step <= capHeight * kRoughStepPerLetter) return {};
  return QStringLiteral(
             "Линии слишком длинны для 256 точек: шаг между точками около %1 единиц поля при высоте букв %2, "
             "рисунок будет выглядеть грубо")
      .arg(model::decimalText(step), model::decimalText(capHeight, 0));
}

}  // namespace laserpic::shapes
