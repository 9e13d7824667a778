// SPDX-License-Identifier: GPL-3.0-or-later
#include "svg_paint.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

namespace laserpic::shapes::svg {
namespace {

// Whether a '#' starts four or eight hex digits: most colours have six, and
// the search with a regular expression is costly.
bool hasAlphaHex(const QString& text) {
  // Counts the ASCII hex digits after each '#': "#ff000080" has eight and answers true, while
  // "#ff0000" has six and the scan goes on to the next '#'.
  for (qsizetype at = text.indexOf(u'#'); at >= 0; at = text.indexOf(u'#', at + 1)) {
    qsizetype end = at + 1;
    while (end < text.size() && isxdigit(text[end].unicode() < 128 ? int(text[end].unicode()) : 0)) ++end;
    if (end - at - 1 == 4 || end - at - 1 == 8) return true;
  }
  return false;
}

// Copies the text between matches and puts the callback's text in place of each match; with no
// match the input comes back unchanged.
QString replace(const QString& text, const QRegularExpression& re,
                const std::function<QString(const QRegularExpressionMatch&)>& with) {
  QString out;
  qsizetype at = 0;
  for (QRegularExpressionMatchIterator it = re.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(at, m.capturedStart() - at);
    out += with(m);
    at = m.capturedEnd();
  }
  return at == 0 ? text : out + text.mid(at);
}

// Alpha at or below zero, or a colour QColor cannot read, gives `transparent`; any other alpha is
// dropped and only #rrggbb is kept.
QString colour(const QColor& c, double alpha) {
  return alpha <= 0 || !c.isValid() ? QStringLiteral("transparent") : c.name(QColor::HexRgb);
}

// Splits the arguments on spaces, commas and slashes, so "rgb(255 0 0 / 50%)" gives four parts;
// with fewer than three the match stays as written.
QString functionColour(const QRegularExpressionMatch& m) {
  static const QRegularExpression sep(QStringLiteral(R"([\s,/]+)"));
  const QStringList parts = m.captured(2).trimmed().split(sep, Qt::SkipEmptyParts);
  if (parts.size() < 3) return m.captured(0);
  // A percent is taken of the whole, so "50%" of 255 is 127.5; "deg" is stripped from hues, and
  // unreadable or infinite text counts as 0.
  auto number = [](const QString& s, double whole) {
    bool ok = false;
    const double v = s.endsWith(u'%') ? s.chopped(1).toDouble(&ok) * whole / 100
                                      : QString(s).remove(QStringLiteral("deg")).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
  };
  // A fourth part is the alpha; without one the colour is opaque.
  const double alpha = parts.size() > 3 ? number(parts[3], 1) : 1;
  QColor c;
  // Names starting with r are rgb() and rgba(), the rest hsl() and hsla(); the hue wraps into
  // 0..360, so -30 becomes 330.
  if (m.captured(1).startsWith(u'r', Qt::CaseInsensitive))
    c = QColor::fromRgb(std::clamp(int(std::lround(number(parts[0], 255))), 0, 255),
                        std::clamp(int(std::lround(number(parts[1], 255))), 0, 255),
                        std::clamp(int(std::lround(number(parts[2], 255))), 0, 255));
  else
    c = QColor::fromHslF(float(std::fmod(std::fmod(number(parts[0], 360), 360) + 360, 360) / 360),
                         float(std::clamp(number(parts[1], 1), 0.0, 1.0)),
                         float(std::clamp(number(parts[2], 1), 0.0, 1.0)));
  return colour(c, alpha);
}

// "f008" gives rgb "f00" with alpha 8, so "#ff0000"; "ff000000" has alpha 0 and becomes
// `transparent`.
QString hexColour(const QString& digits) {
  const bool shortForm = digits.size() == 4;
  QString rgb = shortForm ? digits.left(3) : digits.left(6);
  const int alpha = digits.right(shortForm ? 1 : 2).toInt(nullptr, 16);
  return colour(QColor(u'#' + rgb), alpha);
}

}  // namespace

QString PaintText::value(const QString& text) const {
  // Text with no '(', '#' or '%' holds nothing to rewrite.
  if (!text.contains(u'(') && !text.contains(u'#') && !text.contains(u'%')) return text;
  static const QRegularExpression fn(QStringLiteral(R"(\b(rgba?|hsla?)\(([^)]*)\))"),
                                     QRegularExpression::CaseInsensitiveOption);
  // The look-behind leaves ids such as url(#abcd) and quoted or doubled hashes alone.
  static const QRegularExpression hex(QStringLiteral(R"((?<![\w('"#])#([0-9a-fA-F]{8}|[0-9a-fA-F]{4})\b)"));
  static const QRegularExpression url(QStringLiteral(R"(url\(\s*['"]?#([^'")\s]+)['"]?\s*\))"));
  static const QRegularExpression percent(
      QStringLiteral(R"(\b((?:fill-|stroke-)?opacity)\s*:\s*([-+]?(?:\d+\.?\d*|\.\d+))\s*%)"));
  QString out = text;
  if (text.contains(u'%'))
    out = replace(out, percent, [](const QRegularExpressionMatch& m) {
      // "opacity: 50%" becomes "opacity:0.5".
      return m.captured(1) + u':' + QString::number(m.captured(2).toDouble() / 100);
    });
  if (text.contains(QLatin1String("rgb"), Qt::CaseInsensitive) ||
      text.contains(QLatin1String("hsl"), Qt::CaseInsensitive))
    out = replace(out, fn, [](const QRegularExpressionMatch& m) { return functionColour(m); });
  if (hasAlphaHex(out))
    out = replace(out, hex, [](const QRegularExpressionMatch& m) { return hexColour(m.captured(1)); });
  // Only url(#id) naming a known pattern turns black; other references stay.
  if (!mPatterns.isEmpty() && text.contains(QLatin1String("url(")))
    out = replace(out, url, [this](const QRegularExpressionMatch& m) {
      return mPatterns.contains(m.captured(1)) ? QStringLiteral("#000000") : m.captured(0);
    });
  return out;
}

// Only the text between each '{' and the next '}' goes through value, so selectors such as "#abcd"
// are copied untouched; a block with no '}' runs to the end of the text.
QString PaintText::sheet(const QString& text) const {
  QString out;
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype open = text.indexOf(u'{', at);
    if (open < 0) break;
    const qsizetype close = text.indexOf(u'}', open);
    const qsizetype end = close < 0 ? text.size() : close;
    out += text.mid(at, open + 1 - at);
    out += value(text.mid(open + 1, end - open - 1));
    // The '}' itself is copied with the text after it on the next pass.
    at = end;
  }
  out += text.mid(at);
  return out;
}

}  // namespace laserpic::shapes::svg
