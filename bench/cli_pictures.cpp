// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the sample logo the words benchmark traces, for bench/cli_floor.sh
// and bench/trace_vs_potrace.sh: cli_pictures SIDE PATH [--mono]. The type
// follows PATH's extension (.png, .pbm, ...); --mono writes the logo as a
// 1-bit picture, black where it is darker than mid-grey, so that a PNG and a
// PBM of it hold the same bitmap.
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>
#include <cstring>

#include "shapes/sample_pictures.h"

int main(int argc, char** argv) {
  const bool mono = argc == 4 && std::strcmp(argv[3], "--mono") == 0;
  if (argc != 3 && !mono) {
    std::fputs("usage: cli_pictures SIDE PATH [--mono]\n", stderr);
    return 2;
  }
  const int side = QByteArray(argv[1]).toInt();
  if (side < 16) return 2;
  QImage logo = laserpic::shapestest::logoPicture(side);
  if (mono) logo = logo.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
  return QImageWriter(QString::fromLocal8Bit(argv[2])).write(logo) ? 0 : 1;
}
