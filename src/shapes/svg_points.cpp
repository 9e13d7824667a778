// SPDX-License-Identifier: GPL-3.0-or-later
#include "svg_points.h"

#include <QColor>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace laserpic::shapes::svg {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool startsNumber(QChar c) { return isDigit(c) || c == u'.' || c == u'-' || c == u'+'; }

// Reads numbers as the renderer's path and list readers do: white space,
// then numbers, each followed by white space and at most one comma.
class Numbers {
 public:
  explicit Numbers(QStringView text) : mText(text) { skipSpace(); }

  bool atEnd() const { return mAt == mText.size(); }
  bool atNumber() const { return !atEnd() && startsNumber(mText[mAt]); }
  QChar take() { return mText[mAt++]; }
  void skipSpace() {
    while (!atEnd() && isSpace(mText[mAt])) ++mAt;
  }

  // False for a number the renderer might read otherwise, or one it would
  // drop as a coordinate.
  bool read(double& value) {
    const qsizetype begin = mAt;
    if (!atEnd() && (mText[mAt] == u'+' || mText[mAt] == u'-')) ++mAt;
    int digits = 0;
    for (; !atEnd() && isDigit(mText[mAt]); ++mAt) ++digits;
    if (!atEnd() && mText[mAt] == u'.')
      for (++mAt; !atEnd() && isDigit(mText[mAt]); ++mAt) ++digits;
    if (digits == 0) return false;
    if (!atEnd() && (mText[mAt] == u'e' || mText[mAt] == u'E')) {
      qsizetype at = mAt + 1;
      if (at < mText.size() && (mText[at] == u'+' || mText[at] == u'-')) ++at;
      if (at == mText.size() || !isDigit(mText[at])) return false;
      while (at < mText.size() && isDigit(mText[at])) ++at;
      mAt = at;
    }
    char latin[64];
    const qsizetype length = mAt - begin;
    if (length >= qsizetype(sizeof latin)) return false;
    for (qsizetype i = 0; i < length; ++i) latin[i] = char(mText[begin + i].unicode());
    const char* first = latin[0] == '+' ? latin + 1 : latin;
    if (std::from_chars(first, latin + length, value).ec != std::errc()) return false;
    skipSpace();
    if (!atEnd() && mText[mAt] == u',') {
      ++mAt;
      skipSpace();
    }
    return std::abs(value) < 1e100;
  }

 private:
  QStringView mText;
  qsizetype mAt = 0;
};

// The numbers each command takes; 0 for arcs, whose flags the renderer
// reads its own way, and for anything else.
int arityOf(char16_t command) {
  switch (command | 0x20) {
    case u'm':
    case u'l':
    case u't':
      return 2;
    case u'h':
    case u'v':
      return 1;
    case u'c':
      return 6;
    case u's':
    case u'q':
      return 4;
    default:
      return 0;
  }
}

// A number of opacity as the renderer reads it, surely above nothing.
bool plainNumber(QStringView text, double& value) {
  Numbers numbers(text);
  return numbers.atNumber() && numbers.read(value) && numbers.atEnd();
}

// The renderer keeps at most 32,768 elements of a path and drops the rest
// of its data; counting stops short of that.
constexpr qsizetype kMostPathElements = 32000;

}  // namespace

qsizetype leastPathPoints(QStringView data) {
  Numbers in(data);
  qsizetype kept = 0;
  double x = 0, y = 0, startX = 0, startY = 0;
  // Points that differ by less than a millionth of the drawing's reach may
  // be one point to the renderer, whose numbers round their own way.
  double reach = 1;
  bool started = false;
  // The most elements the renderer may have made of the data read so far:
  // a curve is three, a close may add a line and the move after it.
  qsizetype elements = 0;
  while (!in.atEnd()) {
    const char16_t command = in.take().unicode();
    in.skipSpace();
    if (!started && command != u'M' && command != u'm') return kept;
    started = true;
    if (command == u'Z' || command == u'z') {
      elements += 2;
      x = startX;
      y = startY;
      continue;
    }
    const int arity = arityOf(command);
    if (arity == 0) return kept;
    const bool relative = command >= u'a';
    const bool curve = arity > 2 || (command | 0x20) == u't';
    for (bool first = true; in.atNumber(); first = false) {
      elements += curve ? 3 : 1;
      if (elements > kMostPathElements) return kept;
      double v[6];
      for (int k = 0; k < arity; ++k)
        if (!in.atNumber() || !in.read(v[k])) return kept;
      double endX = x, endY = y;
      switch (command | 0x20) {
        case u'h':
          endX = v[0] + (relative ? x : 0);
          break;
        case u'v':
          endY = v[0] + (relative ? y : 0);
          break;
        default:
          endX = v[arity - 2] + (relative ? x : 0);
          endY = v[arity - 1] + (relative ? y : 0);
      }
      reach = std::max({reach, std::abs(endX), std::abs(endY)});
      if (first && (command | 0x20) == u'm') {
        startX = endX;
        startY = endY;
      } else if (std::abs(endX - x) > 1e-6 * reach || std::abs(endY - y) > 1e-6 * reach) {
        ++kept;
      }
      x = endX;
      y = endY;
    }
  }
  return kept;
}

qsizetype leastListPoints(QStringView points) {
  Numbers in(points);
  qsizetype count = 0;
  for (double v = 0; in.atNumber(); ++count)
    if (!in.read(v)) return 0;
  return in.atEnd() && count >= 4 ? count / 2 : 0;
}

void SureFill::enter(bool doubtful) {
  Level level = mLevels.empty() ? Level{} : mLevels.back();
  for (Inherited* property :
       {&level.fill, &level.fillOpacity, &level.stroke, &level.strokeOpacity, &level.strokeWidth})
    property->own = false;
  level.doubtful = level.doubtful || doubtful;
  mLevels.push_back(level);
}

void SureFill::take(QStringView name, QStringView value) {
  Level& level = mLevels.back();
  value = value.trimmed();
  if (name == u"style") {
    // Declarations only: comments and priorities are the renderer's affair.
    if (value.contains(u'/') || value.contains(u'!') || value.contains(u'{')) level.doubtful = true;
    for (QStringView declaration : value.split(u';')) {
      const qsizetype colon = declaration.indexOf(u':');
      if (colon > 0) take(declaration.left(colon).trimmed(), declaration.mid(colon + 1));
    }
    return;
  }
  double number = 0;
  const bool positive = plainNumber(value, number) && number >= 1e-3;
  if (name == u"fill" || name == u"stroke") {
    // The renderer reads three and six hex digits itself, names through
    // QColor; other forms it may read otherwise or not at all.
    const bool hex = value.startsWith(u'#') && (value.size() == 4 || value.size() == 7) &&
                     std::all_of(value.begin() + 1, value.end(),
                                 [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
    const bool named = !value.isEmpty() && value.size() < 64 &&
                       std::all_of(value.begin(), value.end(), [](QChar c) { return c.isLetter(); });
    const QColor colour = QColor::fromString(value);
    (name == u"fill" ? level.fill : level.stroke)
        .set((hex || named) && colour.isValid() && colour.alpha() > 0);
  } else if (name == u"fill-opacity") {
    level.fillOpacity.set(positive);
  } else if (name == u"stroke-opacity") {
    level.strokeOpacity.set(positive);
  } else if (name == u"stroke-width") {
    level.strokeWidth.set(positive);
  } else if (name == u"opacity") {
    if (positive)
      level.opacity *= std::min(number, 1.0);
    else
      level.doubtful = true;
  } else if (name == u"display") {
    level.doubtful = level.doubtful || value != u"inline";
  } else if (name == u"visibility") {
    level.doubtful = level.doubtful || value != u"visible";
  } else if (name == u"requiredFeatures" || name == u"requiredExtensions" || name == u"systemLanguage") {
    level.doubtful = true;
  }
}

bool SureFill::sure() const {
  const Level& level = mLevels.back();
  const bool filled = level.fill.shows && level.fillOpacity.shows;
  const bool stroked = level.stroke.shows && level.strokeOpacity.shows && level.strokeWidth.shows;
  return !level.doubtful && (filled || stroked) && level.opacity > 1e-200;
}

}  // namespace laserpic::shapes::svg
