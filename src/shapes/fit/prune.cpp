// SPDX-License-Identifier: GPL-3.0-or-later
// Pruning a drawing too long for its points: specks first, then repeats
// (clean.h's dropRepeats with a speck's tolerance).
#include "shapes/fit/prune.h"

#include <QRectF>

#include <unordered_map>
#include <unordered_set>

#include "shapes/fit/clean.h"

namespace laserpic::shapes::fit {
namespace {

// Parts smaller than this share of the drawing are the first to go when it
// is too long, and outlines within this share of others count as repeats.
constexpr double kSpeckShare = 0.01;
// Pruning a too-long drawing is worth it only when it shortens the drawing
// by at least this share.
constexpr double kWorthPruning = 0.05;

struct Part {
  QRectF box;
  double length = 0;
};

// The parts too small to matter, smallest first, while they make up at most
// half the length and leave a part.
std::unordered_set<int> speckParts(std::unordered_map<int, Part>& parts, double total, double speck) {
  std::vector<std::pair<double, int>> specks;  // size, part
  for (const auto& [id, part] : parts) {
    const double side = std::max(part.box.width(), part.box.height());
    if (side < speck) specks.push_back({side, id});
  }
  std::sort(specks.begin(), specks.end());
  std::unordered_set<int> dropPart;
  double droppedLength = 0;
  for (const auto& [side, id] : specks) {
    if (droppedLength + parts[id].length > total / 2 || dropPart.size() + 1 >= parts.size()) break;
    droppedLength += parts[id].length;
    dropPart.insert(id);
  }
  return dropPart;
}

}  // namespace

int pruneForLength(Drawing& strokes, const std::vector<int>& strokePart, double extent, Clock& clock) {
  std::unordered_map<int, Part> parts;
  double total = 0;
  for (size_t li = 0; li < strokes.size(); ++li) {
    Part& part = parts[strokePart[li]];
    for (const QPointF& p : strokes[li].points) part.box |= QRectF(p, QSizeF(1e-9, 1e-9));
    const double length = strokeLength(strokes[li]);
    part.length += length;
    total += length;
  }
  const double speck = extent * kSpeckShare;
  const std::unordered_set<int> dropPart = speckParts(parts, total, speck);
  std::vector<char> gone(strokes.size(), 0);
  int dropped = 0;
  if (!dropPart.empty())
    for (size_t li = 0; li < strokes.size(); ++li)
      if (dropPart.count(strokePart[li])) gone[li] = 1, ++dropped;
  // The strokes are copied only once some are sure to go.
  const std::vector<char> repeated = repeatedStrokes(strokes, gone, std::max(kSameSpot, speck), clock);
  double keptLength = 0;
  for (size_t li = 0; li < strokes.size(); ++li) {
    if (repeated[li]) gone[li] = 1, ++dropped;
    if (!gone[li]) keptLength += strokeLength(strokes[li]);
  }
  // Leaving out a little does not make a far too long drawing fit: it
  // would only lose detail.
  if (dropped == 0 || total - keptLength < total * kWorthPruning) return 0;
  Drawing kept;
  kept.reserve(strokes.size() - size_t(dropped));
  for (size_t li = 0; li < strokes.size(); ++li)
    if (!gone[li]) kept.push_back(std::move(strokes[li]));
  strokes = std::move(kept);
  return dropped;
}

}  // namespace laserpic::shapes::fit
