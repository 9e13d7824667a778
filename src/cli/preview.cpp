// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli preview: the figure as the device lights it, as a picture,
// with the readouts of the editor's view "Луч".
#include <QDir>
#include <QFileInfo>

#include "commands.h"
#include "model/file_errors.h"
#include "model/picture_file.h"
#include "png_file.h"
#include "shapes/beam_light.h"

namespace laserpic::cli {
namespace {

// Inclusive bounds for --size (pixels per side) and --exposure.
constexpr int kLeastSize = 64;
constexpr int kLargestSize = 4096;
constexpr double kLeastExposure = 0.01;
constexpr double kLargestExposure = 100;

int runPreview(const QStringList& args) {
  const Command self = previewCommand();
  const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--size"), QStringLiteral("--exposure")});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  // Exactly two positionals: the figure and the .png file.
  if (parsed.positional.size() != 2)
    return usageError(self, QStringLiteral("нужны картинка и файл .png, куда записать вид луча"));
  const QString& input = parsed.positional[0];
  const QString& output = parsed.positional[1];
  // Only the input gets the figure check. The output is a PNG, not a figure, so its suffix is
  // checked below instead of with figureOutputError.
  if (const QString wrong = figureInputError(input); !wrong.isEmpty()) return usageError(self, wrong);
  if (const QString wrong = outputOverInputError(output, {input}); !wrong.isEmpty())
    return usageError(self, wrong);
  // The suffix match ignores case, so "OUT.PNG" is accepted.
  if (QFileInfo(output).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) != 0)
    return usageError(
        self, QStringLiteral("%1: вид луча пишется в файл .png").arg(QDir::toNativeSeparators(output)));

  // Without --size the picture is 512 × 512.
  int size = 512;
  if (parsed.has(QStringLiteral("--size"))) {
    const QString value = parsed.value(QStringLiteral("--size"));
    bool number = false;
    size = value.toInt(&number);
    // toInt takes only whole numbers, so "512.5" is refused; both ends of the range are allowed.
    if (!number || size < kLeastSize || size > kLargestSize)
      return usageError(self, QStringLiteral("--size: нужно число точек по стороне от %1 до %2, а не «%3»")
                                  .arg(kLeastSize)
                                  .arg(kLargestSize)
                                  .arg(value));
  }
  double exposure = 1;
  if (parsed.has(QStringLiteral("--exposure"))) {
    const QString value = parsed.value(QStringLiteral("--exposure"));
    const std::optional<double> e = numberArg(value);
    // Unlike --size, the exposure may be fractional: for example, "0.5" halves the default.
    if (!e || *e < kLeastExposure || *e > kLargestExposure)
      return usageError(self, QStringLiteral("--exposure: нужно число от 0.01 до 100, а не «%1»").arg(value));
    exposure = *e;
  }

  const shapes::ImportedFigure figure = readFigure(input);
  if (!figure.ok) return fail(figure.error);
  // A warning from reading the figure is printed, and the command goes on.
  if (!figure.warning.isEmpty()) warn(figure.warning);
  // The exposure map is built at the chosen side. beamPixels then applies the exposure and must
  // yield size × size pixels, which is what pngBytes reads.
  const shapes::BeamExposure light = shapes::beamExposure(figure.x, figure.y, size);
  const QByteArray png = pngBytes(size, size, shapes::beamPixels(light, exposure));
  QString reason;
  // saveWholeFile writes the whole PNG or leaves the old file; its reason is turned into Russian
  // for the message.
  if (!model::saveWholeFile(output, png, &reason))
    return fail(QStringLiteral("%1: не удалось записать: %2")
                    .arg(QDir::toNativeSeparators(output), model::fileErrorInRussian(reason)));
  // The readouts are computed from the figure's points alone, so --size and --exposure do not
  // change them. They are printed only once the PNG is saved.
  for (const QString& line : shapes::beamReadoutLines(shapes::beamReadouts(figure.x, figure.y))) say(line);
  return kExitOk;
}

}  // namespace

Command previewCommand() {
  return {"preview", "PICTURE OUTPUT.png [--size N] [--exposure E]",
          "рисует картинку так, как её высветит луч устройства, и печатает замеры", runPreview,
          "PICTURE: .fgr, .ild (первый кадр, как есть) или .svg (вписанный в поле).\n"
          "Устройство обходит 256 точек по кругу, каждую одно и то же время, и луч\n"
          "не гаснет: чем длиннее шаг, тем тусклее линия, повтор точки - яркое пятно.\n"
          "  --size N             сторона картинки в точках, 64..4096 (по умолчанию 512)\n"
          "  --exposure E         выдержка, 0.01..100 (по умолчанию 1)\n"
          "Печатает длину пути, средний шаг, самый длинный шаг против медианы,\n"
          "неравномерность яркости и число точек на месте предыдущей.\n"
          "Файл OUTPUT пишется целиком или не меняется вовсе; он не может быть\n"
          "файлом PICTURE или ссылкой на него.\n"};
}

}  // namespace laserpic::cli
