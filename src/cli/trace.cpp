// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli trace: the outlines of a picture as a figure file.
#include <QDir>

#include "commands.h"
#include "decoder/decoder_client.h"
#include "model/picture_file.h"
#include "shapes/figure_files.h"
#include "shapes/fitter.h"
#include "shapes/trace_options.h"

namespace laserpic::cli {
namespace {

int runTrace(const QStringList& args) {
  const Command self = traceCommand();
  const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--threshold")}, {QStringLiteral("--invert")});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  if (parsed.positional.size() != 2)
    return usageError(self, QStringLiteral("нужны картинка и файл, куда записать обводку"));
  const QString& input = parsed.positional[0];
  const QString& output = parsed.positional[1];
  if (const QString wrong = figureOutputError(output); !wrong.isEmpty()) return usageError(self, wrong);
  if (const QString wrong = outputOverInputError(output, {input}); !wrong.isEmpty())
    return usageError(self, wrong);

  int threshold = -1;
  if (parsed.has(QStringLiteral("--threshold"))) {
    const QString value = parsed.value(QStringLiteral("--threshold"));
    bool number = false;
    threshold = value.toInt(&number);
    if (!number || threshold < 0 || threshold > 255)
      return usageError(self, QStringLiteral("--threshold: нужно число от 0 до 255, а не «%1»").arg(value));
  }
  // The editor's rule: a light picture on a dark ground is traced the right
  // way round without being asked.
  const shapes::TraceOptions options =
      shapes::pictureTraceOptions(threshold, parsed.has(QStringLiteral("--invert")));

  // Failures name the picture, as every other subcommand names its input.
  const QString where = QDir::toNativeSeparators(input);
  // Decoded and traced in one run of the helper, at most the tracer's
  // largest side: larger pictures would only be scaled down again.
  const shapes::TraceResult traced = decoder::traceFileDrawing(input, options);
  if (!traced.ok) return fail(QStringLiteral("%1: %2").arg(where, traced.error));
  const shapes::FitResult fit = shapes::fitDrawing(traced.drawing, shapes::Placement::Fit);
  if (!fit.ok) return fail(QStringLiteral("%1: %2").arg(where, fit.error));
  if (!fit.warning.isEmpty()) warn(QStringLiteral("%1: %2").arg(where, fit.warning));
  const shapes::ExportResult written =
      shapes::exportFigure(output, fit.x, fit.y, model::pictureNameFromPath(input));
  if (!written.ok) return fail(written.error);
  return kExitOk;
}

}  // namespace

Command traceCommand() {
  return {"trace", "IMAGE OUTPUT [--threshold 0..255] [--invert]",
          "обводит контуры картинки и пишет их в .fgr или .ild, вписав в поле", runTrace,
          "Картинка: BMP, ICO, JPEG, PNG, WMF или EMF; больше 2048 точек по стороне\n"
          "уменьшается. Прозрачное считается фоном.\n"
          "  --threshold N        обводить точки темнее N (0..255); по умолчанию\n"
          "                       порог выбирается по картинке (метод Оцу)\n"
          "  --invert             обводить светлое, каков бы ни был фон; без него\n"
          "                       светлое обводится, когда край картинки больше\n"
          "                       чем наполовину тёмный (светлый рисунок на тёмном фоне)\n"
          "Файл OUTPUT пишется целиком или не меняется вовсе; он не может быть\n"
          "файлом IMAGE или ссылкой на него.\n"};
}

}  // namespace laserpic::cli
