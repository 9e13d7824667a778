// laserpic-decoder: decodes one background picture into a bounded raster.
//
//   laserpic-decoder FORMAT MAX-SIDE PATH
//
// FORMAT is bmp, ico, jpeg, png, wmf or emf; the picture is scaled to fit
// MAX-SIDE by MAX-SIDE pixels. The answer goes to standard output (see
// decoder_reply.h). The editor runs this once per picture under resource
// limits and a deadline: the image and metafile libraries are not safe on
// hostile files, and whatever happens here cannot take the editor down or
// hold its window.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>
#include <memory>
#include <new>

#include "decoder/decoder_reply.h"
#include "decoder/picture_decode.h"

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

}  // namespace

int main(int argc, char** argv) {
  namespace decoder = laserpic::decoder;
  const auto format = argc == 4 ? decoder::formatFromToken(argv[1]) : std::nullopt;
  bool sideOk = false;
  const int maxSide = argc == 4 ? QByteArray(argv[2]).toInt(&sideOk) : 0;
  if (!format || !sideOk || maxSide < 1 || maxSide > decoder::kMaxRasterSide) {
    std::fprintf(stderr, "usage: laserpic-decoder bmp|ico|jpeg|png|wmf|emf MAX-SIDE PATH\n");
    return 2;
  }

  // Text in metafiles needs fonts, and fonts need a GUI application; no
  // display is used. Bitmaps do without, which keeps their start quick.
  static char platform[] = "-platform";
  static char offscreen[] = "offscreen";
  int qtArgc = 3;
  char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
  qInstallMessageHandler(quiet);
  std::unique_ptr<QCoreApplication> app;
  if (decoder::isMetafile(*format))
    app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
  else
    app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
  QImageReader::setAllocationLimit(decoder::kImageAllocationLimitMb);

  Decoded decoded;
  QByteArray reply;
  try {
    decoded = decoder::decodeFile(QString::fromLocal8Bit(argv[3]), *format, maxSide);
    if (!decoded.image.isNull()) reply = decoder::encodeRasterReply(decoded.image);
  } catch (const std::bad_alloc&) {
    decoded = {QImage(), Failure::NoMemory, {}, QStringLiteral("out of memory")};
  }
  if (decoded.image.isNull()) {
    if (decoded.failure == Failure::None) decoded.failure = Failure::Damaged;
    return refuse(decoded);
  }
  if (std::fwrite(reply.constData(), 1, std::size_t(reply.size()), stdout) != std::size_t(reply.size()) ||
      std::fflush(stdout) != 0)
    return 3;
  return 0;
}
