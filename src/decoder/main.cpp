// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-decoder: decodes one background picture into a bounded raster,
// reads an SVG document into a drawing, traces a picture, or lays text out
// in an outline font.
//
//   laserpic-decoder FORMAT MAX-SIDE PATH
//   laserpic-decoder svg [plain] < DOCUMENT
//   laserpic-decoder trace THRESHOLD INVERT DARK-GROUND < RASTER
//   laserpic-decoder trace-file FORMAT THRESHOLD INVERT DARK-GROUND PATH
//   laserpic-decoder text FAMILY < TEXT
//
// FORMAT is bmp, ico, jpeg, png, wmf or emf; the picture is scaled to fit
// MAX-SIDE by MAX-SIDE pixels. A trace takes its picture as a raster reply
// and the trace options as numbers: THRESHOLD -1 (chosen from the picture)
// or 0..255, INVERT and DARK-GROUND 0 or 1. trace-file decodes a picture
// file straight into the tracer's grey (at most the tracer's largest side)
// and traces it in the same run, so that the raster never travels. An SVG
// document said to be plain holds no text (shapes::svg::mayHoldText) and is
// read without fonts. text lays the UTF-8 text out in the installed outline
// font FAMILY, for laserpic-cli, which has no GUI library of its own. The
// answer goes to standard
// output (see decoder_reply.h). The programs run this once per task under
// resource limits and a deadline, in a session of its own with a bare
// environment, and before it reads its input it gives up the right to change
// any file, to read files beyond the system's, its fonts and its input, to
// reach the network or other processes (platform/helper_sandbox.h): the
// image, metafile and SVG libraries and the tracer are not safe on hostile
// files, and whatever happens here cannot take a program down or hold its
// window.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "decoder/decoder_reply.h"
#include "decoder/picture_decode.h"
#include "decoder/raster_reply.h"
#include "decoder/trace_decode.h"
#include "platform/helper_sandbox.h"
#include "shapes/outline_text.h"
#include "shapes/svg.h"
#include "shapes/text.h"
#include "shapes/trace.h"

namespace {

using laserpic::decoder::Decoded;
using laserpic::decoder::Failure;

int refuse(const Decoded& decoded) {
  if (!decoded.detail.isEmpty())
    std::fprintf(stderr, "\nlaserpic-decoder: %s", decoded.detail.toUtf8().constData());
  const QByteArray line = laserpic::decoder::encodeFailureLine(decoded.failure, decoded.announced);
  std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
  return 1;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

constexpr char kUsage[] =
    "usage: laserpic-decoder bmp|ico|jpeg|png|wmf|emf MAX-SIDE PATH\n"
    "       laserpic-decoder svg [plain] < DOCUMENT\n"
    "       laserpic-decoder trace THRESHOLD INVERT DARK-GROUND < RASTER\n"
    "       laserpic-decoder trace-file FORMAT THRESHOLD INVERT DARK-GROUND PATH\n"
    "       laserpic-decoder text FAMILY < TEXT\n";

// Standard input, up to `most` bytes; one more tells that there was more.
QByteArray readInput(qint64 most) {
  QByteArray in;
  char buffer[65536];
  while (in.size() <= most) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
    if (got == 0) break;
    in.append(buffer, qsizetype(got));
  }
  return in;
}

int answer(const QByteArray& reply) {
  if (std::fwrite(reply.constData(), 1, std::size_t(reply.size()), stdout) != std::size_t(reply.size()) ||
      std::fflush(stdout) != 0)
    return 3;
  return 0;
}

int refuseWith(const QString& words) {
  const QByteArray line = laserpic::decoder::encodeRefusalLine(words);
  std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
  return 1;
}

// A document said to be plain runs without fonts: one that may hold text
// after all is refused rather than drawn without its letters.
int readSvg(bool plain) {
  namespace decoder = laserpic::decoder;
  namespace svg = laserpic::shapes::svg;
  const QByteArray document = readInput(svg::kMostBytes);
  if (plain && svg::mayHoldText(document))
    return refuseWith(QStringLiteral("в рисунке может быть текст, а шрифты не загружены"));
  const svg::DrawingResult read = svg::readDrawing(document);
  if (!read.ok) return refuseWith(read.error);
  return answer(decoder::encodeDrawingReply({read.drawing, 0, false}));
}

// The text as the programs check it before they send it: a longer one is
// refused with their words.
int layOutText(const char* family) {
  namespace decoder = laserpic::decoder;
  namespace shapes = laserpic::shapes;
  // A UTF-16 unit of the text takes at most three bytes in UTF-8.
  const QByteArray input = readInput(qint64(shapes::kMaxTextLength) * 3);
  const QString text = QString::fromUtf8(input);
  if (input.size() > qint64(shapes::kMaxTextLength) * 3 || text.size() > shapes::kMaxTextLength)
    return refuseWith(
        QStringLiteral("Текст длиннее %1 знаков: 256 точек его не покажут").arg(shapes::kMaxTextLength));
  const shapes::TextDrawing laidOut = shapes::layOutOutlineText(text, QString::fromLocal8Bit(family));
  if (!laidOut.ok) return refuseWith(laidOut.error);
  return answer(decoder::encodeTextReply({laidOut.drawing, laidOut.capHeight, laidOut.missing}));
}

// The trace options from THRESHOLD INVERT DARK-GROUND; false when they are
// not numbers of the kind the usage names.
bool traceOptions(char** words, laserpic::shapes::TraceOptions* options) {
  bool thresholdOk = false;
  options->threshold = QByteArray(words[0]).toInt(&thresholdOk);
  const QByteArray invert(words[1]);
  const QByteArray darkGround(words[2]);
  const auto flag = [](const QByteArray& word) { return word == "0" || word == "1"; };
  if (!thresholdOk || options->threshold < -1 || options->threshold > 255 || !flag(invert) ||
      !flag(darkGround))
    return false;
  options->invert = invert == "1";
  options->invertDarkGround = darkGround == "1";
  return true;
}

int traceAndAnswer(const QImage& picture, const laserpic::shapes::TraceOptions& options) {
  namespace decoder = laserpic::decoder;
  const laserpic::shapes::TraceResult traced = laserpic::shapes::traceImage(picture, options);
  if (!traced.ok) return refuseWith(traced.error);
  return answer(decoder::encodeDrawingReply({traced.drawing, traced.threshold, traced.inverted}));
}

int trace(char** argv) {
  namespace decoder = laserpic::decoder;
  laserpic::shapes::TraceOptions options;
  if (!traceOptions(argv + 2, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const QImage picture =
      decoder::decodeRasterReply(readInput(decoder::rasterReplySize(decoder::kMaxRasterSide)));
  if (picture.isNull()) return refuseWith(QStringLiteral("картинка для обводки передана неверно"));
  return traceAndAnswer(picture, options);
}

// A decoding failure is answered as the decode task answers it, with its
// code; a failure of the trace with the tracer's words. The file goes
// straight into the tracer's grey, never into a scaled picture.
int traceFile(char** argv, laserpic::decoder::PictureFormat format) {
  namespace decoder = laserpic::decoder;
  laserpic::shapes::TraceOptions options;
  if (!traceOptions(argv + 3, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  decoder::TraceDecoded decoded;
  try {
    decoded = decoder::decodeForTrace(QString::fromLocal8Bit(argv[6]), format);
  } catch (const std::bad_alloc&) {
    decoded.failure = Failure::NoMemory;
    decoded.detail = QStringLiteral("out of memory");
  }
  if (decoded.failure != Failure::None)
    return refuse({QImage(), decoded.failure, decoded.announced, decoded.detail});
  try {
    const laserpic::shapes::TraceResult traced = laserpic::shapes::tracePicture(decoded.picture, options);
    if (!traced.ok) return refuseWith(traced.error);
    return answer(decoder::encodeDrawingReply({traced.drawing, traced.threshold, traced.inverted}));
  } catch (const std::bad_alloc&) {
    return refuseWith(QStringLiteral("Не хватило памяти, чтобы обвести картинку"));
  }
}

// The folders fontconfig reads fonts, caches and its configuration from,
// wherever FONTCONFIG_FILE and the user's folders put them. Asking loads
// the configuration and the font list, before the sandbox as it should.
void addFontPaths(std::vector<std::string>& paths) {
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return;
  for (FcStrList* list : {FcConfigGetFontDirs(config), FcConfigGetCacheDirs(config),
                          FcConfigGetConfigFiles(config), FcConfigGetConfigDirs(config)}) {
    if (!list) continue;
    while (FcChar8* path = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
  }
}

// What the helper may still read: the system's folders, its own folder and
// Qt's (plugins load when a picture needs them), the folders the loader
// and Qt are told to search, the fonts for tasks with text, and the picture
// file. An SVG document comes on standard input; the pictures it links to
// are never drawn, so they stay unreadable (their checks only look at them).
laserpic::platform::SandboxRules confinement(bool fonts, const char* input) {
  laserpic::platform::SandboxRules rules;
  std::vector<std::string>& paths = rules.readable;
  paths = laserpic::platform::systemReadable();
  const auto add = [&paths](const QString& path) {
    if (!path.isEmpty()) paths.push_back(QFile::encodeName(path).toStdString());
  };
  add(QCoreApplication::applicationDirPath());
  for (const QLibraryInfo::LibraryPath which :
       {QLibraryInfo::PluginsPath, QLibraryInfo::LibrariesPath, QLibraryInfo::DataPath})
    add(QLibraryInfo::path(which));
  for (const char* variable : {"QT_PLUGIN_PATH", "LD_LIBRARY_PATH"})
    for (const QString& folder :
         qEnvironmentVariable(variable).split(QDir::listSeparator(), Qt::SkipEmptyParts))
      add(folder);
  if (fonts) addFontPaths(paths);
  if (input) paths.emplace_back(input);
  return rules;
}

// Confines the helper before anything untrusted is read. A missing layer is
// noted on standard error, which the caller reads only for a failure line;
// without the filters the helper does not go on.
bool confine(const laserpic::platform::SandboxRules& rules) {
  const laserpic::platform::SandboxResult sandbox = laserpic::platform::enterSandbox(rules);
  if (!sandbox.note.empty()) std::fprintf(stderr, "laserpic-decoder: %s\n", sandbox.note.c_str());
  return sandbox.ok;
}

int decodePicture(const char* path, laserpic::decoder::PictureFormat format, int maxSide) {
  namespace decoder = laserpic::decoder;
  Decoded decoded;
  QByteArray reply;
  try {
    decoded = decoder::decodeFile(QString::fromLocal8Bit(path), format, maxSide);
    if (!decoded.image.isNull()) reply = decoder::encodeRasterReply(decoded.image);
  } catch (const std::bad_alloc&) {
    decoded = {QImage(), Failure::NoMemory, {}, QStringLiteral("out of memory")};
  }
  if (decoded.image.isNull()) {
    if (decoded.failure == Failure::None) decoded.failure = Failure::Damaged;
    return refuse(decoded);
  }
  return answer(reply);
}

// Leaves once the answer is out, without tearing the application down:
// that would load the font configuration only to free it again.
[[noreturn]] void leave(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

int run(int argc, char** argv) {
  namespace decoder = laserpic::decoder;
  // The helper's regular expressions match short attribute texts once or a
  // few times a run: compiling each to machine code costs more than it
  // saves, and the matches are the same.
  qputenv("QT_ENABLE_REGEXP_JIT", "0");
  const QByteArray task = argc >= 2 ? QByteArray(argv[1]) : QByteArray();
  const bool plainSvg = task == "svg" && argc == 3 && QByteArray(argv[2]) == "plain";
  const bool svgTask = task == "svg" && (argc == 2 || plainSvg);
  const bool traceTask = task == "trace" && argc == 5;
  const bool textTask = task == "text" && argc == 3;
  decoder::PictureFormat format = decoder::PictureFormat::Bmp;
  bool traceFileTask = false;
  if (task == "trace-file" && argc == 7) {
    if (const auto named = decoder::formatFromToken(argv[2])) {
      format = *named;
      traceFileTask = true;
    }
  }
  bool pictureTask = false;
  if (argc == 4) {
    if (const auto named = decoder::formatFromToken(argv[1])) {
      format = *named;
      pictureTask = true;
    }
  }
  bool sideOk = false;
  const int maxSide = argc == 4 ? QByteArray(argv[2]).toInt(&sideOk) : 0;
  if (!svgTask && !traceTask && !traceFileTask && !textTask &&
      (!pictureTask || !sideOk || maxSide < 1 || maxSide > decoder::kMaxRasterSide)) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  // Text, in metafiles, SVG documents or laid out alone, needs fonts, and
  // fonts need a GUI application; no display is used. Bitmaps, traces and
  // plain SVG documents do without: loading the font configuration costs
  // more than reading an icon.
  static char platform[] = "-platform";
  static char offscreen[] = "offscreen";
  int qtArgc = 3;
  char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
  qInstallMessageHandler(quiet);
  std::unique_ptr<QCoreApplication> app;
  const bool fonts = (svgTask && !plainSvg) || textTask ||
                     ((pictureTask || traceFileTask) && decoder::isMetafile(format));
  if (fonts)
    app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
  else
    app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
  QImageReader::setAllocationLimit(decoder::kImageAllocationLimitMb);
  const char* input = pictureTask ? argv[3] : traceFileTask ? argv[6] : nullptr;
  if (!confine(confinement(fonts, input)))
    return refuseWith(QStringLiteral("не удалось ограничить программу разбора: запись файлов, сеть и другие процессы остались бы ей доступны"));
  try {
    if (svgTask) leave(readSvg(plainSvg));
    if (traceTask) leave(trace(argv));
    if (traceFileTask) leave(traceFile(argv, format));
    if (textTask) leave(layOutText(argv[2]));
  } catch (const std::bad_alloc&) {
    leave(refuse({QImage(), Failure::NoMemory, {}, QStringLiteral("out of memory")}));
  }
  leave(decodePicture(argv[3], format, maxSide));
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
