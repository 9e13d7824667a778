// laserpic-cli text: a word or a few lines as a figure file.
#include <QFileInfo>

#include "commands.h"
#include "shapes/figure_files.h"
#include "shapes/text.h"

namespace laserpic::cli {
namespace {

int runText(const QStringList& args) {
  const Command self = textCommand();
  const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--font")});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  if (parsed.positional.size() != 2)
    return usageError(self, QStringLiteral("нужны текст и файл, куда его записать"));
  const QString& text = parsed.positional[0];
  const QString& output = parsed.positional[1];
  if (const QString wrong = figureOutputError(output); !wrong.isEmpty()) return usageError(self, wrong);

  const QString font = parsed.has(QStringLiteral("--font")) ? parsed.value(QStringLiteral("--font"))
                                                            : shapes::kDefaultTextFont;
  const shapes::TextFigure figure = shapes::textFigure(text, font);
  if (!figure.ok) return fail(figure.error);
  // An ILDA frame is named after the file, as the editor names a picture.
  const shapes::ExportResult written =
      shapes::exportFigure(output, figure.fit.x, figure.fit.y, QFileInfo(output).completeBaseName());
  if (!written.ok) return fail(written.error);
  for (const QString& w : figure.warnings) warn(w);
  return kExitOk;
}

// Only an outline font needs the GUI library; the Hershey faces are plain data.
bool textNeedsGui(const QStringList& args) {
  const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--font")});
  return parsed.error.isEmpty() && parsed.has(QStringLiteral("--font")) &&
         !parsed.value(QStringLiteral("--font")).startsWith(shapes::kHersheyPrefix);
}

}  // namespace

Command textCommand() {
  return {"text",
          "TEXT OUTPUT [--font hershey:NAME | --font FAMILY]",
          "пишет текст картинкой в .fgr или .ild, вписав его в поле",
          runText,
          "Строки текста разделяются переводом строки (в bash: $'ЛАЗЕР\\nШОУ').\n"
          "  --font hershey:NAME  однолинейный шрифт из набора Hershey, например\n"
          "                       hershey:rowmans (по умолчанию), hershey:timesr,\n"
          "                       hershey:scripts; русские буквы берутся из его\n"
          "                       кириллицы\n"
          "  --font FAMILY        контурный шрифт, установленный в системе,\n"
          "                       например \"DejaVu Sans\"\n"
          "Знаков, которых нет в шрифте, в картинке не будет; о них и о слишком\n"
          "грубых буквах предупреждает строка в stderr.\n"
          "Файл OUTPUT пишется целиком или не меняется вовсе.\n",
          textNeedsGui};
}

}  // namespace laserpic::cli
