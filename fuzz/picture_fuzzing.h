// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzzing of the helper's picture readers shares: a quiet Qt Core
// application with a small allocation limit, and the format the first byte
// of an input picks.
#include <QCoreApplication>
#include <QImageReader>

#include <cstdint>

#include "decoder/picture_decode.h"

namespace laserpic::fuzzing {

inline void startPictureFuzzing() {
  static char name[] = "fuzz_picture";
  static int argc = 1;
  static char* argv[] = {name, nullptr};
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static QCoreApplication app(argc, argv);
  // Smaller than the helper's, so that each run stays quick; the parsing
  // does not depend on it.
  QImageReader::setAllocationLimit(64);
}

inline decoder::PictureFormat pickedFormat(std::uint8_t first) {
  static constexpr decoder::PictureFormat kFormats[] = {decoder::PictureFormat::Bmp, decoder::PictureFormat::Ico,
                                                        decoder::PictureFormat::Jpeg, decoder::PictureFormat::Png};
  return kFormats[first % 4];
}

}  // namespace laserpic::fuzzing
