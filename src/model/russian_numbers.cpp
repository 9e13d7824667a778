// SPDX-License-Identifier: GPL-3.0-or-later
#include "russian_numbers.h"

#include <QLocale>

namespace laserpic::model {

QString countedPoints(int count) {
  // Same rule as the teens: 13 and 113 take "точек", 21 and 101 take "точка".
  const int tens = count % 100, ones = count % 10;
  const char* noun = (tens >= 11 && tens <= 14) ? "точек"
                     : ones == 1                ? "точка"
                     : (ones >= 2 && ones <= 4) ? "точки"
                                                : "точек";
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(noun));
}

QString decimalText(double value, int decimals) {
  // A Russian locale is built explicitly, so the comma appears whatever the system locale is; the
  // 'f' format rounds to the given decimals.
  QLocale russian(QLocale::Russian);
  russian.setNumberOptions(QLocale::OmitGroupSeparator);
  return russian.toString(value, 'f', decimals);
}

}  // namespace laserpic::model
