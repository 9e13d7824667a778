// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_name.h"

#include <QList>

#include <array>

#include "frames.h"

namespace laserpic::link {
namespace {

// The Latin letters of the small letters а..я, in order; ё is taken as е.
constexpr std::array<const char*, 32> kSmall = {"a", "b",  "v",  "g",    "d", "e", "zh", "z", "i",  "y", "k",
                                                "l", "m",  "n",  "o",    "p", "r", "s",  "t", "u",  "f", "kh",
                                                "c", "ch", "sh", "shch", "",  "y", "",   "e", "yu", "ya"};
// Capitals 0x0410..0x042F lie 0x20 below the small letters 0x0430..0x044F. latinOf folds a capital
// into the small range with this difference.
constexpr char32_t kSmallA = 0x0430, kSmallYa = 0x044F, kCapitalA = 0x0410, kCapitalYa = 0x042F;
constexpr char32_t kSmallYo = 0x0451, kCapitalYo = 0x0401;

// The Latin letters of one Russian letter, small; nothing for any other
// character.
const char* latinOf(char32_t c, bool* capital) {
  *capital = (c >= kCapitalA && c <= kCapitalYa) || c == kCapitalYo;
  // Ё and ё lie outside both ranges, so they are handled before the fold. The capital flag is
  // already set, so Ё comes out as "E".
  if (c == kSmallYo || c == kCapitalYo) return "e";
  if (*capital) c += kSmallA - kCapitalA;
  // The index runs from 0 to 31. Example: Щ 0x0429 folds to 0x0449, index 25, which gives "shch".
  if (c >= kSmallA && c <= kSmallYa) return kSmall[c - kSmallA];
  return nullptr;
}

// An index past either end counts as "not a capital". This makes the first and last letters of the
// text behave as if at a word edge.
bool upperLetter(const QList<uint>& text, qsizetype i) {
  if (i < 0 || i >= text.size()) return false;
  return QChar::isUpper(text[i]);
}

bool letter(const QList<uint>& text, qsizetype i) {
  return i >= 0 && i < text.size() && QChar::isLetter(text[i]);
}

}  // namespace

QString transliterate(const QString& text) {
  const QList<uint> chars = text.toUcs4();
  QString out;
  // The loop walks code points, so a character outside the BMP is copied whole rather than as two
  // halves.
  for (qsizetype i = 0; i < chars.size(); ++i) {
    bool capital = false;
    const char* latin = latinOf(chars[i], &capital);
    if (latin == nullptr) {
      const char32_t c = chars[i];
      out += QString::fromUcs4(&c, 1);
      continue;
    }
    QString part = QString::fromLatin1(latin);
    // Ъ and Ь give an empty part, and part[0] on an empty part would be out of range.
    if (capital && !part.isEmpty()) {
      // In a word of capitals every letter is a capital: "ШОУ" is "SHOU".
      const bool amongCapitals =
          upperLetter(chars, i + 1) || (!letter(chars, i + 1) && upperLetter(chars, i - 1));
      if (amongCapitals)
        part = part.toUpper();
      else
        part[0] = part[0].toUpper();
    }
    out += part;
  }
  return out;
}

// Checked on the uncut text; nameAsSent does the cutting.
bool DeviceName::fits() const { return sent.size() <= kNameLength; }

DeviceName deviceName(const QString& text) {
  DeviceName name;
  name.sent = transliterate(text);
  // The check runs on the transliterated text, so Russian letters are never refused. Other
  // characters outside 0x20..0x7E are refused, each listed once, in order of first appearance.
  for (const uint c : name.sent.toUcs4()) {
    if (c >= 0x20 && c <= 0x7E) continue;
    const char32_t one = c;
    const QString shown = QString::fromUcs4(&one, 1);
    if (!name.refused.contains(shown)) name.refused += shown;
  }
  return name;
}

QString deviceNameRefusal(const DeviceName& name, bool mustFit) {
  // Refused characters are reported first; the length is checked only for a takeable name.
  if (!name.takeable()) {
    QStringList shown;
    for (const uint c : name.refused.toUcs4()) {
      const char32_t one = c;
      // Control characters have nothing to show; their number says which.
      shown << (QChar::isPrint(c) ? QStringLiteral("«%1»").arg(QString::fromUcs4(&one, 1))
                                  : QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper());
    }
    return QStringLiteral(
               "В имени картинки есть знаки, которых устройство не примет: %1. Можно латинские буквы, "
               "цифры, пробел и знаки ASCII; русские буквы передаются латиницей.")
        .arg(shown.join(QStringLiteral(", ")));
  }
  if (mustFit && !name.fits())
    return QStringLiteral(
               "Имя картинки передаётся как «%1»: это длиннее %2 знаков, которые хранит устройство. "
               "Сократите имя.")
        .arg(name.sent)
        .arg(kNameLength);
  return {};
}

// Cuts to kNameLength QChars. Every character has already been checked to be printable ASCII, so
// each is one byte.
QString nameAsSent(const DeviceName& name) { return name.sent.left(kNameLength); }

}  // namespace laserpic::link
