// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace laserpic::model {

// A number of points with the noun agreeing, as Russian counts them:
// "1 точка", "3 точки", "5 точек", "21 точка".
QString countedPoints(int count);

}  // namespace laserpic::model
