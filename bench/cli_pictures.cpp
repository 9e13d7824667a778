// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the sample logo the words benchmark traces as a PNG file, for
// bench/cli_floor.sh: cli_pictures SIDE PATH.
#include <QGuiApplication>

#include <cstdio>

#include "shapes/sample_pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: cli_pictures SIDE PATH\n", stderr);
    return 2;
  }
  const int side = QByteArray(argv[1]).toInt();
  if (side < 16) return 2;
  return laserpic::shapestest::logoPicture(side).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
