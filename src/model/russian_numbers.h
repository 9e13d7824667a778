// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace laserpic::model {

// A number of points with the noun agreeing, as Russian counts them:
// "1 точка", "3 точки", "5 точек", "21 точка".
QString countedPoints(int count);

// A number with a decimal comma and no group separator: "1234,6".
QString decimalText(double value, int decimals = 1);

}  // namespace laserpic::model
