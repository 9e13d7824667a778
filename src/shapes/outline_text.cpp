// SPDX-License-Identifier: GPL-3.0-or-later
#include "outline_text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>

namespace laserpic::shapes {
namespace {

// Outline letters are taken at this size: large enough that the curves'
// flattening is finer than anything the field can show.
constexpr int kOutlinePixels = 100;

}  // namespace

// Lays out text as outline letters in pixel units of a 100-pixel font, one centred row per line,
// and returns strokes plus the names of characters the family lacks; on any error `ok` stays
// false.
TextDrawing layOutOutlineText(const QString& text, const QString& family) {
  TextDrawing out;
  // QFontDatabase and QRawFont need a GUI application, so the check comes first.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    out.error = QStringLiteral("Контурные шрифты недоступны без графической библиотеки");
    return out;
  }
  if (!QFontDatabase::hasFamily(family)) {
    out.error = QStringLiteral("Шрифт «%1» не найден").arg(family);
    return out;
  }
  QFont font(family);
  font.setPixelSize(kOutlinePixels);
  // A letter the family lacks is left out and named, not borrowed from
  // another font.
  font.setStyleStrategy(QFont::NoFontMerging);
  const QRawFont raw = QRawFont::fromFont(font);
  const QFontMetricsF metrics(font);
  out.capHeight = metrics.capHeight();

  QList<char32_t> missing;
  QStringList kept;
  std::vector<double> width;
  // Each missing character is named once, in order of first appearance; blanks become plain
  // spaces.
  for (const std::u32string& line : textLines(text)) {
    QString shown;
    for (const char32_t c : line) {
      if (isTextBlank(c))
        shown += QLatin1Char(' ');
      else if (raw.supportsCharacter(uint(c)))
        shown += QString::fromUcs4(&c, 1);
      else if (!missing.contains(c))
        missing.append(c);
    }
    kept << shown;
    // Width is measured on the kept letters, so dropped ones do not widen the row.
    width.push_back(metrics.horizontalAdvance(shown));
  }
  for (const char32_t c : missing) out.missing << characterName(c);
  const double widest = *std::max_element(width.begin(), width.end());
  QPainterPath path;
  for (qsizetype i = 0; i < kept.size(); ++i)
    path.addText(QPointF((widest - width[i]) / 2, i * metrics.lineSpacing()), font, kept[i]);
  for (const QPolygonF& polygon : path.toSubpathPolygons()) {
    Stroke s;
    s.closed = true;
    s.points.assign(polygon.begin(), polygon.end());
    // The subpath repeats its first point to close; `closed` covers that, so the copy is dropped.
    if (s.points.size() > 1 && s.points.front() == s.points.back()) s.points.pop_back();
    if (s.points.size() >= 2) out.drawing.push_back(std::move(s));
  }
  out.ok = true;
  return out;
}

void useOutlineFontsInProcess() { setOutlineTextLayout(layOutOutlineText); }

}  // namespace laserpic::shapes
