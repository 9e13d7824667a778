// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the starting corpus of each fuzz target into the given folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include "decoder/raster_reply.h"
#include "fixtures/metafiles.h"
#include "fixtures/pictures.h"
#include "shapes/ilda.h"
#include "shapes/ilda_fixtures.h"

namespace {
// Writes the bytes only when the file opens; otherwise that seed is left out and the run goes on,
// still ending with status 0.
void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Exactly one argument, the corpus folder, is taken; anything else ends with status 2 before any
  // folder is made.
  if (argc != 2) return 2;
  using namespace laserpic;
  const QDir root(QString::fromLocal8Bit(argv[1]));
  // One folder per fuzz target. mkpath also makes the root and succeeds on folders that already
  // exist, so a second run rewrites the seeds in place.
  for (const char* d : {"picture_file", "decoder_reply", "metafile", "picture", "trace_picture", "ilda", "svg"})
    root.mkpath(d);
  // 2048 bytes: the first 256 run from 0 to 255, and the rest stay 127.
  QByteArray picture(2048, char(127));
  for (int i = 0; i < 256; ++i) picture[i] = char(i);
  put(root.filePath("picture_file/diagonal.fgr"), picture);

  // A 4 by 3 opaque image keeps the raster reply seed short.
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(qRgba(1, 2, 3, 255));
  put(root.filePath("decoder_reply/small"), decoder::encodeRasterReply(image));
  // The size 70000 by 9 goes with TooLarge because fuzz_decoder_reply aborts on a parsed size with
  // any other failure.
  put(root.filePath("decoder_reply/failure"),
      decoder::encodeFailureLine(decoder::Failure::TooLarge, {70000, 9}));
  // The drawing reply's other two values, 128 and true, follow the order that trace_in_process
  // passes: drawing, threshold, inverted.
  shapes::Stroke triangle{{{0, 0}, {10.5, 0}, {5, 8}}, true};
  shapes::Stroke line{{{1, 1}, {2, 3}}, false};
  put(root.filePath("decoder_reply/drawing"), decoder::encodeDrawingReply({{triangle, line}, 128, true}));
  put(root.filePath("decoder_reply/text"),
      decoder::encodeTextReply(
          {{triangle}, 72.5, {QStringLiteral("«中» (U+4E2D)"), QStringLiteral("U+0007")}}));
  put(root.filePath("decoder_reply/refusal"),
      decoder::encodeRefusalLine(QStringLiteral("в рисунке нет ни одной фигуры")));

  // The leading byte is the kind that fuzz_metafile reads from the low bit: 0 gives WMF, 1 gives
  // EMF, so each fixture reaches its own parser.
  put(root.filePath("metafile/rect.wmf"), QByteArray(1, '\0') + fixtures::wmfRectangle());
  put(root.filePath("metafile/rect.emf"), QByteArray(1, '\1') + fixtures::emfRectangle());
  put(root.filePath("metafile/header.emf"), QByteArray(1, '\1') + fixtures::emfHeaderOnly());

  // The first byte picks the format: 0 BMP, 1 ICO, 2 JPEG, 3 PNG.
  const QImage colours = fixtures::twoColours({24, 16});
  // The palette copy gives BMP and PNG seeds a path that the 32-bit colours do not take.
  QImage indexed = colours.convertToFormat(QImage::Format_Indexed8);
  put(root.filePath("picture/rgb.bmp"), QByteArray(1, '\0') + fixtures::encoded(colours, "bmp"));
  put(root.filePath("picture/indexed.bmp"), QByteArray(1, '\0') + fixtures::encoded(indexed, "bmp"));
  put(root.filePath("picture/icon.ico"), QByteArray(1, '\1') + fixtures::encoded(colours, "ico"));
  put(root.filePath("picture/plain.jpg"), QByteArray(1, '\2') + fixtures::encoded(colours, "jpeg"));
  put(root.filePath("picture/progressive.jpg"),
      QByteArray(1, '\2') + fixtures::encoded(colours, "jpeg", true));
  put(root.filePath("picture/grey.jpg"),
      QByteArray(1, '\2') + fixtures::encoded(colours.convertToFormat(QImage::Format_Grayscale8), "jpeg"));
  put(root.filePath("picture/plain.png"), QByteArray(1, '\3') + fixtures::encoded(colours, "png"));
  put(root.filePath("picture/indexed.png"), QByteArray(1, '\3') + fixtures::encoded(indexed, "png"));
  // The trace reads the same files its own way; a 1-bit picture stays bits.
  for (const QString& name : QDir(root.filePath("picture")).entryList(QDir::Files))
    QFile::copy(root.filePath("picture/" + name), root.filePath("trace_picture/" + name));
  // Written after the copy, so only the trace target gets a 1-bit seed.
  put(root.filePath("trace_picture/mono.png"),
      QByteArray(1, '\3') + fixtures::encoded(colours.convertToFormat(QImage::Format_Mono), "png"));
  // A closed figure as we write it, and a frame with a blanked jump.
  model::PointArray x{}, y{};
  // Points 0 to 255 run along a falling diagonal: x rises from 0 while y falls from 255.
  for (int i = 0; i < 256; ++i) x[i] = std::uint8_t(i), y[i] = std::uint8_t(255 - i);
  // The same figure is written twice, differing only in writeFigure's last argument, 5 and then 0.
  put(root.filePath("ilda/closed.ild"), shapes::ilda::writeFigure(x, y, QStringLiteral("seed"), 5));
  put(root.filePath("ilda/indexed3d.ild"), shapes::ilda::writeFigure(x, y, QStringLiteral("seed"), 0));
  put(root.filePath("ilda/blanked.ild"),
      shapestest::ildaFrame(1, {shapestest::fieldPoint(10, 10), shapestest::fieldPoint(50, 50, true),
                                shapestest::fieldPoint(90, 20)}));

  // A rotated group with a rectangle and an unfilled circle, a closed cubic path and a stroked
  // polyline start the fuzzer on transforms, curves, and both filled and stroked shapes.
  put(root.filePath("svg/shapes.svg"), R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<g transform="rotate(30 50 50)"><rect x="10" y="10" width="30" height="20"/>
<circle cx="70" cy="60" r="15" fill="none" stroke="black"/></g>
<path d="M10 90 C 30 60, 60 120, 90 90 Z"/><polyline points="5,5 20,30 40,5" fill="none" stroke="red"/></svg>)svg");
  return 0;
}
