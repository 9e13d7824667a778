// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli merge: several pictures and drawings fitted into one figure,
// each where it stands.
#include <QDir>
#include <QFileInfo>

#include <vector>

#include "commands.h"
#include "decoder/decoder_client.h"
#include "decoder/decoder_reply.h"
#include "shapes/combine.h"
#include "shapes/figure_files.h"
#include "shapes/fitter.h"
#include "shapes/trace_options.h"

namespace laserpic::cli {
namespace {

// True when the decoder has a format for the file's suffix. Such inputs are traced as pictures,
// and every other input is imported as a drawing file.
bool isTraceable(const QString& path) {
  return decoder::formatForSuffix(QFileInfo(path).suffix()).has_value();
}

// The outcome of reading one input. When ok is false, error holds the whole message and drawing is
// left empty.
struct Part {
  bool ok = false;
  QString error;  // names the file
  shapes::Drawing drawing;
};

// A picture is traced and fitted into the field, as `trace` writes it:
// decoded and traced in one run of the helper.
Part tracedPart(const QString& path) {
  Part out;
  const shapes::TraceResult traced = decoder::traceFileDrawing(path, shapes::pictureTraceOptions());
  if (!traced.ok) {
    // The native path goes in front of the helper's reason, so the one stderr line says which of
    // several inputs failed.
    out.error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), traced.error);
    return out;
  }
  // A traced outline is scaled into the field with Placement::Fit, as `trace` does, because a
  // picture's pixel coordinates have no place in the field.
  out.drawing = shapes::placedDrawing(traced.drawing, shapes::Placement::Fit);
  out.ok = true;
  return out;
}

Part filePart(const QString& path) {
  shapes::ImportOptions options;
  // The importer hands an .svg document's bytes to the decoder helper through this callback.
  options.readSvg = [](const QByteArray& document) { return decoder::svgDrawing(document); };
  const shapes::ImportedDrawing read = shapes::importDrawing(path, options);
  // The fields go in the same order as Part's: ok, error, drawing.
  return {read.ok, read.error, read.drawing};
}

int runMerge(const QStringList& args) {
  const Command self = mergeCommand();
  const ParsedArgs parsed = parseArgs(args, {});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  // Two inputs and one output is the least: for example, 3 positionals give inputs 0 and 1 and
  // output 2.
  if (parsed.positional.size() < 3)
    return usageError(self, QStringLiteral("нужны хотя бы два рисунка и файл, куда записать результат"));
  const QStringList inputs = parsed.positional.mid(0, parsed.positional.size() - 1);
  const QString& output = parsed.positional.back();
  // An input is refused only when it is neither a figure file that figureInputError accepts nor a
  // picture suffix the decoder knows.
  for (const QString& input : inputs)
    if (!figureInputError(input).isEmpty() && !isTraceable(input))
      return usageError(
          self,
          QStringLiteral("%1: читаются только .fgr, .ild, .svg и картинки (BMP, ICO, JPEG, PNG, WMF, EMF)")
              .arg(input));
  // All checks of the output come before any input is read, so a usage error leaves every file
  // untouched.
  if (const QString wrong = figureOutputError(output); !wrong.isEmpty()) return usageError(self, wrong);
  if (const QString wrong = outputOverInputError(output, inputs); !wrong.isEmpty())
    return usageError(self, wrong);

  std::vector<shapes::Drawing> parts;
  // The first input that fails stops the command, and OUTPUT is never written.
  for (const QString& input : inputs) {
    const Part part = isTraceable(input) ? tracedPart(input) : filePart(input);
    if (!part.ok) return fail(part.error);
    parts.push_back(part.drawing);
  }
  // Every part goes into one fit, which gives the x and y arrays written below; any error or
  // warning comes from combining.
  const shapes::FitResult fit = shapes::combineDrawings(parts);
  if (!fit.ok) return fail(fit.error);
  // An ILDA frame is named after the file, as `text` names it.
  const shapes::ExportResult written =
      shapes::exportFigure(output, fit.x, fit.y, QFileInfo(output).completeBaseName());
  if (!written.ok) return fail(written.error);
  // The warning is printed only after the file is written; a failed write returns before it.
  if (!fit.warning.isEmpty()) warn(fit.warning);
  return kExitOk;
}

}  // namespace

Command mergeCommand() {
  return {"merge", "INPUT INPUT... OUTPUT", "сводит несколько рисунков в одну картинку .fgr или .ild",
          runMerge,
          "Каждый рисунок остаётся на своём месте: картинка .fgr и кадр .ild (первый)\n"
          "там, где они стоят, рисунок .svg и обводка картинки (BMP, ICO, JPEG, PNG,\n"
          "WMF, EMF) вписываются в поле. Все вместе становятся одним замкнутым\n"
          "путём из 256 точек.\n"
          "Файл OUTPUT пишется целиком или не меняется вовсе; он не может быть\n"
          "одним из файлов INPUT или ссылкой на него.\n"};
}

}  // namespace laserpic::cli
