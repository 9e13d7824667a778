// SPDX-License-Identifier: GPL-3.0-or-later
// Whether an SVG document may hold text, told from its bytes: the programs
// ask before they start the helper, so that one without text is read
// without fonts (Qt Core only, for laserpic-cli).
#include <QByteArrayView>
#include <QRegularExpression>

#include "shapes/svg.h"

namespace laserpic::shapes::svg {
namespace {

// Whether the encoding an XML declaration names keeps ASCII as it is, as
// UTF-8, US-ASCII and the ISO 8859 and Windows code pages do. Names the
// reader may know beyond these count as foreign.
bool keepsAscii(const QString& encoding) {
  static const QRegularExpression ascii(
      QStringLiteral(R"(^(utf-?8|(us-)?ascii|iso[-_]?8859-\d+|latin-?1|(windows|cp)-?125\d)$)"),
      QRegularExpression::CaseInsensitiveOption);
  return ascii.match(encoding).hasMatch();
}

}  // namespace

bool mayHoldText(const QByteArray& bytes) {
  // UTF-16 and UTF-32 spell ASCII with NUL bytes.
  if (bytes.contains('\0')) return true;
  // Without a declaration the reader takes UTF-8; one that names another
  // encoding stands at the very start.
  QByteArrayView rest(bytes);
  if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
  if (rest.startsWith("<?xml")) {
    const qsizetype end = rest.indexOf("?>");
    if (end < 0) return true;
    static const QRegularExpression named(QStringLiteral(R"(\sencoding\s*=\s*(['"])([^'"]*)\1)"));
    const QRegularExpressionMatch m = named.match(QString::fromLatin1(rest.first(end)));
    if (m.hasMatch() && !keepsAscii(m.captured(2))) return true;
  }
  // The renderer lays out text, tspan and textArea with its tbreak; any
  // spelling of the names counts, entity values and comments included.
  const QByteArray lower = bytes.toLower();
  return lower.contains("text") || lower.contains("tspan") || lower.contains("tbreak");
}

}  // namespace laserpic::shapes::svg
