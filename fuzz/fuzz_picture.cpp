// SPDX-License-Identifier: GPL-3.0-or-later
// The helper's own loading of BMP, ICO, JPEG and PNG, in process: the first
// byte picks the format, the rest is the file. Whatever the bytes, the
// result is a refusal or a picture no larger than asked for.
#include <QBuffer>

#include <cstdlib>

#include "picture_fuzzing.h"

namespace {
constexpr int kMaxSide = 64;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  laserpic::fuzzing::startPictureFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace laserpic::decoder;
  if (size < 1) return 0;
  const PictureFormat format = laserpic::fuzzing::pickedFormat(data[0]);
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const Decoded decoded = decodeRaster(buffer, format, kMaxSide);
  if (decoded.image.isNull() == (decoded.failure == Failure::None)) std::abort();
  if (decoded.image.width() > kMaxSide || decoded.image.height() > kMaxSide) std::abort();
  return 0;
}
