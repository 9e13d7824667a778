// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lets failed expectations show Qt texts as text rather than as bytes.
#include <QRect>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{';
  for (qsizetype i = 0; i < texts.size(); ++i) *out << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
  *out << '}';
}

inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}
