// SPDX-License-Identifier: GPL-3.0-or-later
// The helper's reading of a picture file straight into the tracer's grey,
// in process: the first byte picks the format, the rest is the file. Whatever
// the bytes, the result is a refusal or a grey plane no larger than the
// tracer's side whose rows hold what their sizes say.
#include <QDir>
#include <QFile>

#include <cstdlib>

#include "decoder/trace_decode.h"
#include "picture_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  laserpic::fuzzing::startPictureFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace laserpic;
  if (size < 1) return 0;
  // The reading takes a file, as the helper's does.
  static const QString path = QDir::temp().filePath(
      QStringLiteral("fuzz_trace_picture.%1").arg(QCoreApplication::applicationPid()));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  file.close();
  const decoder::TraceDecoded decoded = decoder::decodeForTrace(path, fuzzing::pickedFormat(data[0]));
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
