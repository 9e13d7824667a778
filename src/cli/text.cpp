// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli text: a word or a few lines as a figure file.
#include <QFileInfo>
#include <QPointF>

#include <optional>

#include "commands.h"
#include "model/people_y.h"
#include "shapes/figure_files.h"
#include "shapes/text.h"

namespace laserpic::cli {
namespace {

// "X,Y" in field units, each 0..255, Y counted upward as people read it;
// the point comes back in the field's own terms.
std::optional<QPointF> pointIn(const QString& value) {
  // The range test is written negated so that a NaN coordinate, which fails every comparison, is
  // refused too.
  const std::optional<QPointF> p = pointArg(value);
  if (!p || !(p->x() >= 0 && p->x() <= 255) || !(p->y() >= 0 && p->y() <= 255)) return std::nullopt;
  // X is kept as given. Y goes through flipY to turn the upward count people use into the field's
  // own direction.
  return QPointF(p->x(), model::flipY(p->y()));
}

int runText(const QStringList& args) {
  const Command self = textCommand();
  const ParsedArgs parsed =
      parseArgs(args, {QStringLiteral("--font"), QStringLiteral("--height"), QStringLiteral("--at")});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  // Several lines of text still come as one argument, separated by newlines.
  if (parsed.positional.size() != 2)
    return usageError(self, QStringLiteral("нужны текст и файл, куда его записать"));
  const QString& text = parsed.positional[0];
  const QString& output = parsed.positional[1];
  // text reads no input file, so only the output is checked and there is no overlap check.
  if (const QString wrong = figureOutputError(output); !wrong.isEmpty()) return usageError(self, wrong);

  // Without --font the default single-line font is used. A family name that is not a "hershey:"
  // font is laid out by the outline hook that main installs, which calls the decoder helper.
  const QString font = parsed.has(QStringLiteral("--font")) ? parsed.value(QStringLiteral("--font"))
                                                            : shapes::kDefaultTextFont;
  shapes::TextPlacement placement;
  if (parsed.has(QStringLiteral("--height"))) {
    const QString value = parsed.value(QStringLiteral("--height"));
    bool number = false;
    placement.height = value.toDouble(&number);
    // The negated test also refuses a NaN height. The lower bound kLeastCapHeight keeps letters
    // from collapsing into a dot, as the help text says.
    if (!number || !(placement.height >= shapes::kLeastCapHeight && placement.height <= 255))
      return usageError(self, QStringLiteral("--height: нужна высота букв от %1 до 255, а не «%2»")
                                  .arg(shapes::kLeastCapHeight)
                                  .arg(value));
  }
  // Without --at, placement.centre stays empty and the text is centred in the field.
  if (parsed.has(QStringLiteral("--at"))) {
    const QString value = parsed.value(QStringLiteral("--at"));
    placement.centre = pointIn(value);
    // pointIn returns nothing for a value it cannot parse or one outside 0..255.
    if (!placement.centre)
      return usageError(self,
                        QStringLiteral("--at: нужна точка X,Y, оба числа от 0 до 255, а не «%1»").arg(value));
  }
  // The text is laid out, fitted, and checked for missing glyphs all in one call. Its warnings are
  // held until the file is written.
  const shapes::TextFigure figure = shapes::textFigure(text, font, placement);
  // A layout error, such as an unknown font, stops the command before the output is touched.
  if (!figure.ok) return fail(figure.error);
  // An ILDA frame is named after the file, as the editor names a picture.
  const shapes::ExportResult written =
      shapes::exportFigure(output, figure.fit.x, figure.fit.y, QFileInfo(output).completeBaseName());
  if (!written.ok) return fail(written.error);
  // Warnings about missing characters or coarse letters are printed only after a successful write.
  for (const QString& w : figure.warnings) warn(w);
  return kExitOk;
}

}  // namespace

Command textCommand() {
  return {"text", "TEXT OUTPUT [--font hershey:NAME | --font FAMILY] [--height H] [--at X,Y]",
          "пишет текст картинкой в .fgr или .ild, вписав его в поле", runText,
          "Строки текста разделяются переводом строки (в bash: $'ЛАЗЕР\\nШОУ').\n"
          "  --font hershey:NAME  однолинейный шрифт из набора Hershey, например\n"
          "                       hershey:rowmans (по умолчанию), hershey:timesr,\n"
          "                       hershey:scripts; русские буквы берутся из его\n"
          "                       кириллицы\n"
          "  --font FAMILY        контурный шрифт, установленный в системе,\n"
          "                       например \"DejaVu Sans\"\n"
          "  --height H           высота заглавной буквы в единицах поля (1..255;\n"
          "                       ниже буквы слились бы в точку);\n"
          "                       без него текст вписывается в поле\n"
          "  --at X,Y             центр текста в единицах поля, Y вверх (0 внизу,\n"
          "                       255 вверху, как в редакторе), например 127,200 -\n"
          "                       в верхней части поля; без него текст стоит\n"
          "                       по центру поля\n"
          "Знаков, которых нет в шрифте, в картинке не будет; о них и о слишком\n"
          "грубых буквах предупреждает строка в stderr.\n"
          "Файл OUTPUT пишется целиком или не меняется вовсе.\n"};
}

}  // namespace laserpic::cli
