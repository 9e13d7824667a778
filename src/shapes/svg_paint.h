// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>

namespace laserpic::shapes::svg {

// Colours the renderer does not read (rgba(), hsla(), four- and
// eight-digit hex) would come out black; a browser shows them with their
// alpha, and at alpha 0 not at all. They become plain colours or
// `transparent`; opacities in percent become fractions. Paints that are
// patterns become plain black: the renderer has no patterns and would leave
// the shape out, where a browser fills it.
class PaintText {
 public:
  explicit PaintText(QSet<QString> patterns) : mPatterns(std::move(patterns)) {}

  // An attribute's or a style's text with its paints made readable.
  QString value(const QString& text) const;
  // A style sheet: only the declarations, so that id selectors stay.
  QString sheet(const QString& text) const;

 private:
  QSet<QString> mPatterns;
};

}  // namespace laserpic::shapes::svg
