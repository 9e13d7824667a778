// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes the picture named on the command line through the helper and
// prints its size, or the reason it failed.
#include <QCoreApplication>

#include <cstdio>

#include "decoder/decoder_raster.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  const auto result = laserpic::decoder::decodePicture(QString::fromLocal8Bit(argv[1]), 64);
  if (!result.ok()) {
    std::printf("%s\n", result.reason.toUtf8().constData());
    return 1;
  }
  std::printf("%dx%d\n", result.image.width(), result.image.height());
  return 0;
}
