// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli info: what a picture holds, one "name: value" per line.
#include <QDir>

#include <algorithm>
#include <cmath>

#include "commands.h"
#include "model/people_y.h"
#include "shapes/figure_files.h"

namespace laserpic::cli {
namespace {

// Two decimal places, so 3.14159 is printed as "3.14".
QString number(double v) { return QString::number(v, 'f', 2); }

int runInfo(const QStringList& args) {
  const Command self = infoCommand();
  const ParsedArgs parsed = parseArgs(args, {});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  if (parsed.positional.size() != 1) return usageError(self, QStringLiteral("нужен один файл"));
  const QString& path = parsed.positional[0];
  if (const QString wrong = figureInputError(path); !wrong.isEmpty()) return usageError(self, wrong);

  const shapes::ImportedFigure f = readFigure(path);
  // Only ok is checked; unlike convert, any warning the import carries is not printed.
  if (!f.ok) return fail(f.error);

  // The bounding box comes from the extremes of each coordinate taken on its own.
  const auto [minX, maxX] = std::minmax_element(f.x.begin(), f.x.end());
  const auto [minY, maxY] = std::minmax_element(f.y.begin(), f.y.end());
  double length = 0;
  double longest = 0;
  // Each of the kPointCount steps is measured in double, after the coordinates are converted; a
  // step from (0,0) to (3,4) adds 5.
  for (int i = 0; i < model::kPointCount; ++i) {
    // Because of the modulo, the last index wraps to 0, so the step back from the last point to
    // the first is counted too.
    const int j = (i + 1) % model::kPointCount;  // the path closes back to point 1
    const double step = std::hypot(double(f.x[j]) - f.x[i], double(f.y[j]) - f.y[i]);
    length += step;
    longest = std::max(longest, step);
  }
  say(QStringLiteral("файл: %1").arg(QDir::toNativeSeparators(path)));
  say(QStringLiteral("точек: %1").arg(model::kPointCount));
  // X is printed as stored; the following Y line is flipped, so its bounds swap places.
  say(QStringLiteral("x: %1..%2").arg(*minX).arg(*maxX));
  // The box as the editor's readout counts Y: upward, 0 at the bottom.
  say(QStringLiteral("y: %1..%2").arg(model::flipY(int(*maxY))).arg(model::flipY(int(*minY))));
  say(QStringLiteral("длина пути: %1").arg(number(length)));
  say(QStringLiteral("самый длинный шаг: %1").arg(number(longest)));
  return kExitOk;
}

}  // namespace

// The help text says "all 256 points", which matches the loop over model::kPointCount only while
// that constant is 256.
Command infoCommand() {
  return {"info", "PICTURE", "печатает число точек, рамку, длину пути и самый длинный шаг картинки", runInfo,
          "PICTURE: .fgr, .ild (первый кадр, как есть) или .svg (вписанный в поле).\n"
          "Рамка даётся строками x: и y: (наименьшее..наибольшее), Y вверх: 0 внизу,\n"
          "255 вверху, как в редакторе. Длина пути и шаг - в единицах поля,\n"
          "по замкнутому пути через все 256 точек.\n"};
}

}  // namespace laserpic::cli
