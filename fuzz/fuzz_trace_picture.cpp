// SPDX-License-Identifier: GPL-3.0-or-later
// The helper's reading of a picture file straight into the tracer's grey,
// in process: the first byte picks the format, the rest is the file. Whatever
// the bytes, the result is a refusal or a grey plane no larger than the
// tracer's side whose rows hold what their sizes say.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <cstdlib>

#include "decoder/trace_decode.h"

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

QString scratchPath() {
  return QDir::temp().filePath(QStringLiteral("fuzz_trace_picture.%1").arg(QCoreApplication::applicationPid()));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char name[] = "fuzz_trace_picture";
  static int argc = 1;
  static char* argv[] = {name, nullptr};
  qInstallMessageHandler(quiet);
  static QCoreApplication app(argc, argv);
  // Smaller than the helper's, so that each run stays quick.
  QImageReader::setAllocationLimit(64);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace laserpic;
  if (size < 1) return 0;
  static constexpr decoder::PictureFormat kFormats[] = {decoder::PictureFormat::Bmp, decoder::PictureFormat::Ico,
                                                        decoder::PictureFormat::Jpeg, decoder::PictureFormat::Png};
  // The reading takes a file, as the helper's does.
  static const QString path = scratchPath();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  file.close();
  const decoder::TraceDecoded decoded = decoder::decodeForTrace(path, kFormats[data[0] % 4]);
  if (decoded.failure != decoder::Failure::None) return 0;
  const shapes::TracePlane& plane = decoded.picture.plane;
  if (plane.width < 1 || plane.height < 1 || plane.width > shapes::kTraceLargestSide ||
      plane.height > shapes::kTraceLargestSide)
    std::abort();
  const std::size_t pixels = std::size_t(plane.width) * std::size_t(plane.height);
  if (plane.bits.empty() ? plane.light.size() != pixels
                         : plane.bits.size() != std::size_t(plane.wordsPerRow) * std::size_t(plane.height))
    std::abort();
  if (!plane.dark.empty() && plane.dark.size() != pixels) std::abort();
  return 0;
}
