// SPDX-License-Identifier: GPL-3.0-or-later
// What the decoder helper does for laserpic-cli trace, without its sandbox,
// for bench/trace_vs_potrace.sh: valgrind cannot follow the helper into its
// filters, so this program, linked like the helper, starts a
// QCoreApplication, reads the picture file into the tracer's grey, traces
// it and writes the same answer: trace_in_process PATH.
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>

#include "decoder/decoder_reply.h"
#include "decoder/trace_decode.h"
#include "shapes/trace.h"

int main(int argc, char** argv) {
  namespace decoder = laserpic::decoder;
  namespace shapes = laserpic::shapes;
  if (argc != 2) {
    std::fputs("usage: trace_in_process PATH\n", stderr);
    return 2;
  }
  static char platform[] = "-platform";
  static char offscreen[] = "offscreen";
  int qtArgc = 3;
  char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
  QCoreApplication app(qtArgc, qtArgv);
  QImageReader::setAllocationLimit(decoder::kImageAllocationLimitMb);
  const QString path = QString::fromLocal8Bit(argv[1]);
  const auto format = decoder::formatForSuffix(QFileInfo(path).suffix());
  if (!format) return 2;
  const decoder::TraceDecoded decoded = decoder::decodeForTrace(path, *format);
  if (decoded.failure != decoder::Failure::None) return 1;
  const shapes::TraceResult traced = shapes::tracePicture(decoded.picture, shapes::pictureTraceOptions());
  if (!traced.ok) return 1;
  const QByteArray reply = decoder::encodeDrawingReply({traced.drawing, traced.threshold, traced.inverted});
  std::fwrite(reply.constData(), 1, size_t(reply.size()), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}
