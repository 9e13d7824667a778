// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli transform: the window "Преобразование" and the button
// "Равномерно по длине" for scripts.
#include <optional>

#include "commands.h"
#include "editing/transform.h"
#include "model/russian_numbers.h"
#include "model/people_y.h"
#include "model/picture_file.h"
#include "shapes/figure_files.h"

namespace laserpic::cli {
namespace {

int runTransform(const QStringList& args) {
  const Command self = transformCommand();
  // The first list holds options that take a value, the second holds bare flags, and the third
  // marks --mirror as the only option that may repeat.
  const ParsedArgs parsed =
      parseArgs(args,
                {QStringLiteral("--scale"), QStringLiteral("--scale-x"), QStringLiteral("--scale-y"),
                 QStringLiteral("--rotate"), QStringLiteral("--mirror"), QStringLiteral("--move"),
                 QStringLiteral("--pivot")},
                {QStringLiteral("--centre"), QStringLiteral("--fill"), QStringLiteral("--even")},
                {QStringLiteral("--mirror")});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  if (parsed.positional.size() != 2)
    return usageError(self, QStringLiteral("нужны два файла: откуда и куда"));
  const QString& input = parsed.positional[0];
  const QString& output = parsed.positional[1];
  // The input, output and overlap checks all run before the figure is read, so a usage error
  // writes nothing.
  if (const QString wrong = figureInputError(input); !wrong.isEmpty()) return usageError(self, wrong);
  if (const QString wrong = figureOutputError(output); !wrong.isEmpty()) return usageError(self, wrong);
  if (const QString wrong = outputOverInputError(output, {input}); !wrong.isEmpty())
    return usageError(self, wrong);

  editing::TransformParams params;
  // Returns true when the option is absent, leaving the default in place. It returns false for a
  // non-number or a value of zero or less: "--scale 0" is refused and "--scale 150" stores 150.
  auto percent = [&](const char* option, double* into) {
    const QString name = QString::fromLatin1(option);
    if (!parsed.has(name)) return true;
    const std::optional<double> v = numberArg(parsed.value(name));
    if (!v || *v <= 0) return false;
    *into = *v;
    return true;
  };
  const bool both = parsed.has(QStringLiteral("--scale"));
  // --scale sets both axes, so mixing it with a per-axis option would give two answers for the
  // same axis.
  if (both && (parsed.has(QStringLiteral("--scale-x")) || parsed.has(QStringLiteral("--scale-y"))))
    return usageError(self,
                      QStringLiteral("--scale задаёт оба масштаба; с --scale-x и --scale-y не сочетается"));
  // --scale and --scale-x both write scaleXPercent. The exclusivity check above makes sure only
  // one of them is present.
  if (!percent("--scale", &params.scaleXPercent) || !percent("--scale-x", &params.scaleXPercent) ||
      !percent("--scale-y", &params.scaleYPercent))
    return usageError(self, QStringLiteral("масштаб - число процентов больше нуля"));
  // --scale 50 ends up as 50 % on X and 50 % on Y.
  if (both) params.scaleYPercent = params.scaleXPercent;
  if (parsed.has(QStringLiteral("--rotate"))) {
    const std::optional<double> v = numberArg(parsed.value(QStringLiteral("--rotate")));
    if (!v) return usageError(self, QStringLiteral("--rotate: нужен угол в градусах"));
    params.rotateDegrees = *v;
  }
  // Repeated, the axes add up: each one named is mirrored once.
  for (const QString& axis : parsed.values(QStringLiteral("--mirror"))) {
    // Only the exact words x, y and xy are accepted, so "yx" is refused.
    if (axis != QLatin1String("x") && axis != QLatin1String("y") && axis != QLatin1String("xy"))
      return usageError(self, QStringLiteral("--mirror: x (слева направо), y (сверху вниз) или xy"));
    // The axes are OR-ed together: "--mirror x --mirror x" still mirrors X once, and "x" then "y"
    // gives the same result as "xy".
    params.mirrorX = params.mirrorX || axis.contains(QLatin1Char('x'));
    params.mirrorY = params.mirrorY || axis.contains(QLatin1Char('y'));
  }
  // People count Y upward: a positive DY moves the figure up.
  if (parsed.has(QStringLiteral("--move"))) {
    const std::optional<QPointF> v = pointArg(parsed.value(QStringLiteral("--move")));
    if (!v) return usageError(self, QStringLiteral("--move: нужно DX,DY, например 10,-5"));
    params.moveX = v->x();
    // Only the sign of DY changes, because a shift is a difference: "--move 10,-5" stores moveX 10
    // and moveY 5.
    params.moveY = -v->y();
  }
  if (parsed.has(QStringLiteral("--pivot"))) {
    const std::optional<QPointF> v = pointArg(parsed.value(QStringLiteral("--pivot")));
    if (!v) return usageError(self, QStringLiteral("--pivot: нужно X,Y, например 127,128"));
    // The pivot is an absolute point, so its Y goes through flipY rather than a plain sign change.
    params.pivot = QPointF(v->x(), model::flipY(v->y()));
  }
  // These flags only set fields; the order of steps listed in the help is applied inside
  // transformFigure, not here.
  params.centre = parsed.has(QStringLiteral("--centre"));
  params.fill = parsed.has(QStringLiteral("--fill"));

  const shapes::ImportedFigure figure = readFigure(input);
  if (!figure.ok) return fail(figure.error);
  if (!figure.warning.isEmpty()) warn(figure.warning);
  model::PointArray all;
  // Every entry is set to 1, so the whole figure is transformed, not just a part of it.
  all.fill(1);
  // moved.clamped counts the points that were put back on the field's edge.
  const editing::TransformResult moved = editing::transformFigure(figure.x, figure.y, all, params);
  model::PointArray x = moved.x, y = moved.y;
  // Respacing runs last, on the already transformed points, as step 7 in the help says.
  if (parsed.has(QStringLiteral("--even"))) {
    const editing::RespaceResult even = editing::respaceEvenly(x, y);
    x = even.x;
    y = even.y;
  }
  shapes::ExportOptions out;
  // What the input said about its picture file is carried over to the output.
  out.pictureFile = figure.pictureFile;
  const shapes::ExportResult written =
      shapes::exportFigure(output, x, y, model::pictureNameFromPath(input), out);
  if (!written.ok) return fail(written.error);
  // The clamped count is reported only after a successful write; countedPoints puts the number
  // into its Russian phrase.
  if (moved.clamped > 0) warn(QStringLiteral("%1 за краем поля").arg(model::countedPoints(moved.clamped)));
  return kExitOk;
}

}  // namespace

Command transformCommand() {
  return {"transform",
          "IN OUT [--scale P | --scale-x P --scale-y P] [--rotate DEG] [--mirror x|y|xy]... [--move DX,DY] "
          "[--centre] [--fill] [--pivot X,Y] [--even]",
          "масштабирует, поворачивает, отражает и сдвигает картинку, как окно \"Преобразование\"",
          runTransform,
          "IN: .fgr, .ild или .svg; OUT: .fgr или .ild.\n"
          "Шаги всегда идут в этом порядке, какой бы ни был порядок параметров:\n"
          "  --scale P            1. масштаб по X и Y, в процентах (больше нуля)\n"
          "  --scale-x P, --scale-y P  то же по одной оси\n"
          "  --rotate DEG         2. поворот в градусах, по часовой стрелке на экране;\n"
          "                       угол берётся по модулю 360\n"
          "  --mirror x|y|xy      3. отражение: x - слева направо, y - сверху вниз, xy - оба;\n"
          "                       можно повторить, оси складываются (x и y - то же, что xy)\n"
          "  --move DX,DY         4. сдвиг в единицах поля (Y вверх: DY > 0 - выше)\n"
          "  --centre             5. рамку картинки - в центр поля\n"
          "  --fill               6. в центр и во всё поле, с сохранением пропорций\n"
          "  --even               7. точки заново, равномерно по длине пути; на углах\n"
          "                       острее 30 градусов точка остаётся\n"
          "  --pivot X,Y          центр масштаба, поворота и отражения в единицах поля\n"
          "                       (Y вверх: 0 внизу, 255 вверху, как в редакторе);\n"
          "                       без него - центр масс точек\n"
          "Всё считается в дробных числах и округляется один раз; точки за краем\n"
          "поля ставятся на край, и строка в stderr говорит, сколько их.\n"
          "Каждый параметр, кроме --mirror, задаётся не больше одного раза.\n"
          "Файл OUT пишется целиком или не меняется вовсе; OUT не может быть\n"
          "файлом IN или ссылкой на него.\n"};
}

}  // namespace laserpic::cli
