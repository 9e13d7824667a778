// SPDX-License-Identifier: GPL-3.0-or-later
// The helper's own loading of BMP, ICO, JPEG and PNG, in process: the first
// byte picks the format, the rest is the file. Whatever the bytes, the
// result is a refusal or a picture no larger than asked for.
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <cstdlib>

#include "decoder/picture_decode.h"

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
constexpr int kMaxSide = 64;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char name[] = "fuzz_picture";
  static int argc = 1;
  static char* argv[] = {name, nullptr};
  qInstallMessageHandler(quiet);
  static QCoreApplication app(argc, argv);
  // Smaller than the helper's, so that each run stays quick; the parsing
  // does not depend on it.
  QImageReader::setAllocationLimit(64);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace laserpic::decoder;
  if (size < 1) return 0;
  static constexpr PictureFormat kFormats[] = {PictureFormat::Bmp, PictureFormat::Ico, PictureFormat::Jpeg,
                                               PictureFormat::Png};
  const PictureFormat format = kFormats[data[0] % 4];
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const Decoded decoded = decodeRaster(buffer, format, kMaxSide);
  if (decoded.image.isNull() == (decoded.failure == Failure::None)) std::abort();
  if (decoded.image.width() > kMaxSide || decoded.image.height() > kMaxSide) std::abort();
  return 0;
}
