// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli convert: a figure from one file kind into another.
#include <QFileInfo>

#include "commands.h"
#include "model/picture_file.h"
#include "shapes/figure_files.h"

namespace laserpic::cli {
namespace {

using shapes::FigureFileType;

// Every usage check comes before the input is read, so a wrong command line exits with 2 without
// touching any file.
int runConvert(const QStringList& args) {
  const Command self = convertCommand();
  const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--frame"), QStringLiteral("--ilda-format")},
                                      {QStringLiteral("--fit")});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  if (parsed.positional.size() != 2)
    return usageError(self, QStringLiteral("нужны два файла: откуда и куда"));
  const QString& input = parsed.positional[0];
  const QString& output = parsed.positional[1];
  // Both types come from the file extensions alone, whatever the files hold.
  const FigureFileType from = shapes::figureFileType(input);
  const FigureFileType to = shapes::figureFileType(output);
  if (const QString wrong = figureInputError(input); !wrong.isEmpty()) return usageError(self, wrong);
  if (const QString wrong = figureOutputError(output); !wrong.isEmpty()) return usageError(self, wrong);
  // Writing over the input is refused even through a link, because the output would destroy the
  // input before it was read.
  if (const QString wrong = outputOverInputError(output, {input}); !wrong.isEmpty())
    return usageError(self, wrong);

  shapes::ImportOptions in;
  if (parsed.has(QStringLiteral("--frame"))) {
    // --frame only means something when the input is an .ild file.
    if (from != FigureFileType::Ilda)
      return usageError(self, QStringLiteral("--frame выбирает кадр файла .ild"));
    bool number = false;
    in.ildaFrame = parsed.value(QStringLiteral("--frame")).toInt(&number);
    // toInt rejects text such as "2a", and frames are counted from 1, so "0" and negative numbers
    // are refused as well.
    if (!number || in.ildaFrame < 1)
      return usageError(self, QStringLiteral("--frame: нужен номер кадра от 1, а не «%1»")
                                  .arg(parsed.value(QStringLiteral("--frame"))));
  }
  if (parsed.has(QStringLiteral("--fit"))) {
    // --fit is refused for .fgr input; .ild and .svg inputs accept it.
    if (from == FigureFileType::Picture)
      return usageError(self, QStringLiteral("--fit вписывает в поле рисунок из .ild или .svg"));
    in.fit = true;
  }
  shapes::ExportOptions out;
  if (parsed.has(QStringLiteral("--ilda-format"))) {
    // --ilda-format only applies when the output is an .ild file.
    if (to != FigureFileType::Ilda)
      return usageError(self, QStringLiteral("--ilda-format задаёт формат файла .ild"));
    const QString value = parsed.value(QStringLiteral("--ilda-format"));
    bool number = false;
    out.ildaFormat = value.toInt(&number);
    // Any number isWritableFormat rejects is a usage error, just like text that is not a number.
    if (!number || !shapes::ilda::isWritableFormat(out.ildaFormat))
      return usageError(self, QStringLiteral("--ilda-format: можно 0, 1, 4 или 5, а не «%1»").arg(value));
  }

  // Only now, after all usage checks have passed, is the input read.
  const shapes::ImportedFigure figure = readFigure(input, in);
  if (!figure.ok) return fail(figure.error);
  // A warning goes to stderr but does not stop the conversion.
  if (!figure.warning.isEmpty()) warn(figure.warning);
  // The picture file data read from the input goes on to the export.
  out.pictureFile = figure.pictureFile;
  // The name the editor would give the picture after opening the input.
  const shapes::ExportResult written =
      shapes::exportFigure(output, figure.x, figure.y, model::pictureNameFromPath(input), out);
  // A write that fails returns exit status 1 with exportFigure's message.
  if (!written.ok) return fail(written.error);
  return kExitOk;
}

}  // namespace

Command convertCommand() {
  return {"convert", "INPUT OUTPUT [--frame N] [--fit] [--ilda-format 0|1|4|5]",
          "переводит картинку из .fgr, .ild или .svg в .fgr или .ild", runConvert,
          "Тип файла определяется по расширению, в любом регистре.\n"
          "  --frame N            кадр файла .ild, считая с 1 (по умолчанию первый)\n"
          "  --fit                вписать рисунок из .ild в поле (рисунок из .svg\n"
          "                       вписывается всегда)\n"
          "  --ilda-format F      формат записи .ild: 0, 1, 4 или 5 (по умолчанию 5)\n"
          "Файл OUTPUT пишется целиком или не меняется вовсе; он не может быть\n"
          "файлом INPUT или ссылкой на него.\n"};
}

}  // namespace laserpic::cli
