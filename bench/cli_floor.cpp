// SPDX-License-Identifier: GPL-3.0-or-later
// The floor laserpic-cli is measured against (bench/cli_floor.sh): a process
// that makes a QCoreApplication and leaves, as any Qt tool must at least.
#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return 0;
}
