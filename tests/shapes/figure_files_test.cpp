// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/figure_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRectF>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "model/picture_file.h"
#include "shapes/ilda_fixtures.h"
#include "support/temp_files.h"

using namespace laserpic;
using namespace laserpic::shapestest;
using shapes::FigureFileType;

namespace {

// A picture file with a figure of distinct points and spare stretches that
// hold something other than 127.
QByteArray patternPicture() {
  // 2048 bytes, the size of a picture file; 31 is odd, so each run of 256 bytes takes every value
  // once and its points all differ, e.g. byte 0 is 7 and byte 3 is 100.
  QByteArray b(2048, '\0');
  for (int i = 0; i < 2048; ++i) b[i] = char((i * 31 + 7) % 256);
  return b;
}

// Each test gets its own temporary folder; write puts bytes into a file there and returns its
// path.
class FigureFilesTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  QString path(const QString& name) const { return mDir.filePath(name); }

  QTemporaryDir mDir;
};

TEST_F(FigureFilesTest, TypeComesFromTheExtensionInAnyCase) {
  const struct {
    const char* path;
    FigureFileType type;
  } cases[] = {
      {"a.fgr", FigureFileType::Picture}, {"/x/B.FGR", FigureFileType::Picture},
      {"c.Ild", FigureFileType::Ilda},    {"d.svg", FigureFileType::Svg},
      {"e.SVG", FigureFileType::Svg},     {"f.txt", FigureFileType::Unknown},
      {"fgr", FigureFileType::Unknown},   {"dir.ild/g", FigureFileType::Unknown},
  };
  // Only the last suffix counts, in any case; a bare "fgr" or a folder with a known suffix is
  // Unknown.
  for (const auto& c : cases) EXPECT_EQ(shapes::figureFileType(c.path), c.type) << c.path;
}

TEST_F(FigureFilesTest, PictureThroughIldaAndBackIsByteForByte) {
  const QByteArray original = patternPicture();
  const QString source = write("star01.fgr", original);
  // ILDA formats 0, 1, 4 and 5 in turn; each must carry the picture's points out and back
  // unchanged.
  for (const int format : {0, 1, 4, 5}) {
    SCOPED_TRACE(format);
    const shapes::ImportedFigure picture = shapes::importFigure(source);
    ASSERT_TRUE(picture.ok) << picture.error.toStdString();
    EXPECT_EQ(picture.pictureFile, original);
    shapes::ExportOptions asIlda;
    asIlda.ildaFormat = format;
    ASSERT_TRUE(shapes::exportFigure(path("star01.ild"), picture.x, picture.y, "star01", asIlda).ok);

    const shapes::ImportedFigure frame = shapes::importFigure(path("star01.ild"));
    ASSERT_TRUE(frame.ok) << frame.error.toStdString();
    // An ILDA import carries no picture bytes, so the spare stretches are handed from the picture
    // import to the export.
    EXPECT_TRUE(frame.pictureFile.isEmpty());
    shapes::ExportOptions asPicture;
    asPicture.pictureFile = picture.pictureFile;  // the spare stretches travel separately
    ASSERT_TRUE(shapes::exportFigure(path("back.fgr"), frame.x, frame.y, "star01", asPicture).ok);
    EXPECT_EQ(fakes::readTestFile(path("back.fgr")), original);
  }
  // Without spare stretches to carry, they are 127 as in a fresh picture.
  const shapes::ImportedFigure picture = shapes::importFigure(source);
  ASSERT_TRUE(shapes::exportFigure(path("fresh.FGR"), picture.x, picture.y, "x").ok);
  const QByteArray fresh = fakes::readTestFile(path("fresh.FGR"));
  ASSERT_EQ(fresh.size(), 2048);
  // A fresh picture: bytes 256 to 1023 are 127, while bytes 0 to 255 and 1024 to 1279 hold the
  // figure's points as in the original.
  EXPECT_EQ(fresh.mid(256, 768), QByteArray(768, char(127)));
  EXPECT_EQ(fresh.left(256), original.left(256));
  EXPECT_EQ(fresh.mid(1024, 256), original.mid(1024, 256));
}

TEST_F(FigureFilesTest, IldaFrameKeepsItsPlacementOrIsFitted) {
  // A square from field 63 to 191, drawn as a loop.
  const QString square =
      write("square.ild", ildaFrame(5, {fieldPoint(63, 63), fieldPoint(191, 63), fieldPoint(191, 191),
                                        fieldPoint(63, 191), fieldPoint(63, 63)}) +
                              ildaEnd());
  const struct {
    bool fit;
    int low, high;
  } cases[] = {{false, 63, 191}, {true, 2, 253}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fit);
    shapes::ImportOptions options;
    options.fit = c.fit;
    const shapes::ImportedFigure f = shapes::importFigure(square, options);
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    EXPECT_EQ(*std::min_element(f.x.begin(), f.x.end()), c.low);
    EXPECT_EQ(*std::max_element(f.x.begin(), f.x.end()), c.high);
    EXPECT_EQ(*std::min_element(f.y.begin(), f.y.end()), c.low);
    EXPECT_EQ(*std::max_element(f.y.begin(), f.y.end()), c.high);
  }
  // The frame is chosen counting from 1.
  const QString two = write("two.ild", ildaFrame(1, {fieldPoint(10, 10), fieldPoint(40, 10)}) +
                                           ildaFrame(1, {fieldPoint(20, 30), fieldPoint(60, 30)}));
  shapes::ImportOptions second;
  // Frame 2 is the second one, so x runs 20 to 60 and every point, point 200 among them, is at y
  // 30.
  second.ildaFrame = 2;
  const shapes::ImportedFigure f = shapes::importFigure(two, second);
  ASSERT_TRUE(f.ok) << f.error.toStdString();
  EXPECT_EQ(*std::min_element(f.x.begin(), f.x.end()), 20);
  EXPECT_EQ(*std::max_element(f.x.begin(), f.x.end()), 60);
  EXPECT_EQ(f.y[200], 30);
  // A frame that is one lit spot is a still beam, not a picture.
  const QString spot = write("spot.ild", ildaFrame(1, {fieldPoint(20, 30)}));
  // The error is found by a fragment of its message.
  EXPECT_TRUE(shapes::importFigure(spot).error.contains(QStringLiteral("рисунок вырожден")));
}

// Glyphs of laser fonts move in blanked and draw from there: "-" is one
// blanked and one lit record, "L" a blanked one and two lit ones. Each
// becomes its whole line, not a spot or a lost segment.
TEST_F(FigureFilesTest, IldaGlyphsKeepTheirFirstSegment) {
  const struct {
    const char* name;
    std::vector<IldaPoint> records;
    int xLow, xHigh, yLow, yHigh;
  } cases[] = {
      {"-", {fieldPoint(40, 127, true), fieldPoint(215, 127)}, 40, 215, 127, 127},
      {"L", {fieldPoint(60, 40, true), fieldPoint(60, 200), fieldPoint(180, 200)}, 60, 180, 40, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Default options keep the frame's placement, so the bounds are the records' own coordinates,
    // the blanked first record's included.
    const shapes::ImportedFigure f = shapes::importFigure(write("glyph.ild", ildaFrame(5, c.records)), {});
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    EXPECT_EQ(*std::min_element(f.x.begin(), f.x.end()), c.xLow);
    EXPECT_EQ(*std::max_element(f.x.begin(), f.x.end()), c.xHigh);
    EXPECT_EQ(*std::min_element(f.y.begin(), f.y.end()), c.yLow);
    EXPECT_EQ(*std::max_element(f.y.begin(), f.y.end()), c.yHigh);
  }
}

TEST_F(FigureFilesTest, SvgIsFittedIntoTheField) {
  const QString p = write("wide.svg",
                          "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 100'>"
                          "<rect x='100' y='10' width='200' height='50' fill='none' stroke='black'/></svg>");
  shapes::ImportOptions inProcess;
  // The SVG reader is handed in as a function, here the one in shapes::svg.
  inProcess.readSvg = shapes::svg::readDrawing;
  const shapes::ImportedFigure f = shapes::importFigure(p, inProcess);
  ASSERT_TRUE(f.ok) << f.error.toStdString();
  // The 200-wide rectangle fills 2 to 253; its height scales by the same 251/200, so 50 becomes
  // 62.75, about 31 above and below the middle.
  EXPECT_EQ(*std::min_element(f.x.begin(), f.x.end()), 2);
  EXPECT_EQ(*std::max_element(f.x.begin(), f.x.end()), 253);
  // 200 by 50 keeps its proportions, centred on 127.
  EXPECT_NEAR(*std::min_element(f.y.begin(), f.y.end()), 127 - 31, 1);
  EXPECT_NEAR(*std::max_element(f.y.begin(), f.y.end()), 127 + 32, 1);
}

TEST_F(FigureFilesTest, ImportErrorsNameTheFile) {
  // A folder with a picture's suffix, to be refused as not a file.
  QDir(mDir.path()).mkpath("folder.fgr");
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {path("missing.fgr"), "не найден"},
      {path("folder.fgr"), "не файл"},
      {write("short.fgr", QByteArray(1500, 'x')), "1500 байт"},
      {write("notes.txt", "x"), "неизвестный тип"},
      {write("bad.ild", "nothing"), "не файл ILDA"},
      {write("frame.ild", ildaFrame(5, {fieldPoint(1, 1)})), "кадра 2 нет"},
      {write("bad.svg", "<svg"), "повреждён"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    shapes::ImportOptions options;
    // Frame 2 and the SVG reader are set for every case; the one-frame ILDA file then lacks frame
    // 2.
    options.ildaFrame = 2;
    options.readSvg = shapes::svg::readDrawing;
    const shapes::ImportedFigure f = shapes::importFigure(c.path, options);
    EXPECT_FALSE(f.ok);
    // Every message starts with the path in native separators and ": ", then gives its reason.
    EXPECT_TRUE(f.error.startsWith(QDir::toNativeSeparators(c.path) + ": ")) << f.error.toStdString();
    EXPECT_TRUE(f.error.contains(QString::fromUtf8(c.reason))) << f.error.toStdString();
  }
}

// What a file adds to another figure: placed as an import places it, in
// field units, and not fitted.
TEST_F(FigureFilesTest, DrawingsToAddArePlacedAsImportsPlaceThem) {
  QByteArray picture = patternPicture();
  model::FigureModel scratch;
  // The same bytes loaded into a model give PicX and PicY, from which the picture's expected box
  // is taken.
  model::loadPictureBytes(scratch, picture, QStringLiteral("p.fgr"));
  const QString wideSvg =
      write("wide.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 100'>"
            "<rect x='100' y='10' width='200' height='50' fill='none' stroke='black'/></svg>");
  const QString line = write("line.ild", ildaFrame(5, {fieldPoint(50, 60), fieldPoint(100, 60)}) + ildaEnd());
  const struct {
    QString path;
    bool fit;
    QRectF box;
  } cases[] = {
      {write("p.fgr", picture), false,
       QRectF(QPointF(*std::min_element(scratch.PicX.begin(), scratch.PicX.end()),
                      *std::min_element(scratch.PicY.begin(), scratch.PicY.end())),
              QPointF(*std::max_element(scratch.PicX.begin(), scratch.PicX.end()),
                      *std::max_element(scratch.PicY.begin(), scratch.PicY.end())))},
      {line, false, QRectF(QPointF(50, 60), QPointF(100, 60))},
      {line, true, QRectF(QPointF(2, 127.5), QPointF(253, 127.5))},
      {wideSvg, false, QRectF(QPointF(2, 127.5 - 31.375), QPointF(253, 127.5 + 31.375))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    shapes::ImportOptions options;
    options.fit = c.fit;
    options.readSvg = shapes::svg::readDrawing;
    const shapes::ImportedDrawing d = shapes::importDrawing(c.path, options);
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    QRectF box;
    for (const auto& s : d.drawing)
      for (const QPointF& p : s.points) box |= QRectF(p, QSizeF(1e-9, 1e-9));
    EXPECT_NEAR(box.left(), c.box.left(), 1.0);
    EXPECT_NEAR(box.right(), c.box.right(), 1.0);
    EXPECT_NEAR(box.top(), c.box.top(), 1.0);
    EXPECT_NEAR(box.bottom(), c.box.bottom(), 1.0);
  }
  // A picture file is its figure, point by point, as one closed stroke.
  const shapes::ImportedDrawing figure = shapes::importDrawing(path("p.fgr"));
  ASSERT_EQ(figure.drawing.size(), 1u);
  EXPECT_TRUE(figure.drawing[0].closed);
  ASSERT_EQ(figure.drawing[0].points.size(), size_t(model::kPointCount));
  // Point 5 of the stroke is the model's point 5, so order and coordinates are both kept.
  EXPECT_EQ(figure.drawing[0].points[5], QPointF(scratch.PicX[5], scratch.PicY[5]));

  const shapes::ImportedDrawing missing = shapes::importDrawing(path("missing.ild"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.startsWith(QDir::toNativeSeparators(path("missing.ild")) + ": "));
  EXPECT_TRUE(missing.drawing.empty());
}

TEST_F(FigureFilesTest, FailedExportLeavesTheTargetAsItWas) {
  const model::PointArray x{}, y{};
  const QByteArray old = "old bytes";
  shapes::ExportOptions badFormat;
  // ILDA format 2 is refused; the test expects the message to name it.
  badFormat.ildaFormat = 2;
  const struct {
    QString name;
    shapes::ExportOptions options;
    const char* reason;
  } cases[] = {
      {"kept.svg", {}, "только в .fgr и .ild"},
      {"kept.txt", {}, "только в .fgr и .ild"},
      {"kept.ild", badFormat, "формат ILDA 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString p = write(c.name, old);
    const shapes::ExportResult r = shapes::exportFigure(p, x, y, "x", c.options);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << r.error.toStdString();
    // Each refused export leaves the old bytes in place.
    EXPECT_EQ(fakes::readTestFile(p), old);
  }
  // The folder does not exist, so the export fails, and the error names the file.
  const shapes::ExportResult r = shapes::exportFigure(path("no/such/folder/x.ild"), x, y, "x");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("x.ild")) << r.error.toStdString();
}

// Another program cuts or extends the file while it is read: the reader
// says so, rather than dying on pages that are gone or mixing old and new.
TEST_F(FigureFilesTest, IldaChangedWhileReadIsReported) {
  std::vector<IldaPoint> many;
  // 4000 points make the second frame large: x cycles through 20 to 219 while y climbs one unit
  // every 20 points, up to 219.
  for (int i = 0; i < 4000; ++i) many.push_back(fieldPoint(20 + i % 200, 20 + i / 20));
  const QByteArray first = ildaFrame(5, {fieldPoint(10, 10), fieldPoint(50, 50), fieldPoint(10, 50)});
  const QByteArray whole = first + ildaFrame(5, many) + ildaEnd();
  const struct {
    const char* what;
    qint64 size;
  } cases[] = {
      {"emptied", 0},
      {"cut in the first header", 10},
      {"cut in the chosen frame", first.size() + 32 + 1000},
      {"cut before the end section", whole.size() - 32},
      {"grown", whole.size() + 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString p = write("show.ild", whole);
    shapes::ImportOptions options;
    options.ildaFrame = 2;
    // The opened hook resizes the file to the case's size; every case must then fail with the same
    // message about the file changing while read.
    options.opened = [&] { EXPECT_TRUE(QFile(p).resize(c.size)); };
    const shapes::ImportedFigure f = shapes::importFigure(p, options);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(
        f.error.toStdString(),
        (QDir::toNativeSeparators(p) + QStringLiteral(": файл изменился во время чтения")).toStdString());
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The data segment size of this process in kilobytes, from the VmData line of /proc/self/status,
// or -1 when the file or the line is missing.
long dataKilobytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmData:")) return line.mid(7).trimmed().split(' ').first().toLong();
  return -1;
}

// Hundreds of frames of 65,535 points: 118 MB of ILDA, most of it holes in
// a sparse file. Reading the last frame must not cost memory in proportion
// to the file, so it works under a data limit far below the file's size.
TEST_F(FigureFilesTest, HugeIldaFileIsReadWithBoundedMemory) {
  constexpr int kFrames = 300;
  constexpr int kCount = 65535;
  const QString p = path("huge.ild");
  {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each frame is a 32-byte header and 65,535 records of 6 bytes, 393,242 bytes; 300 of them
    // come to about 118 MB.
    qint64 at = 0;
    for (int i = 0; i < kFrames; ++i) {
      // Seeking past records never written leaves holes, so the file is sparse and those records
      // read as zeros.
      ASSERT_TRUE(f.seek(at));
      f.write(ildaHeader(1, kCount));
      // Every record all zero: a point at the centre, lit, since its colour
      // index is in no palette of the file. The last frame starts further
      // right, so that it is a line rather than a still beam.
      if (i == kFrames - 1) f.write(ildaFrame(1, {fieldPoint(200, 127)}).mid(32));
      at += 32 + qint64(kCount) * 6;
    }
    // The end section follows the last frame's records.
    ASSERT_TRUE(f.seek(at));
    f.write(ildaEnd());
  }
  const long before = dataKilobytes();
  ASSERT_GT(before, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit is the current data size plus 48 MB, in bytes: far below the file's 118 MB.
    const rlim_t cap = rlim_t(before + 48 * 1024) * 1024;
    const struct rlimit limit { cap, cap };
    // Only the child is limited, so the parent's memory is untouched.
    setrlimit(RLIMIT_DATA, &limit);
    shapes::ImportOptions last;
    last.ildaFrame = kFrames;
    const shapes::ImportedFigure f = shapes::importFigure(p, last);
    // Success means the last frame came out as the line from the centre, 127, to 200 on row 127;
    // the child reports it through its exit code, since assertions in a forked child do not reach
    // the parent's results.
    const bool line = f.ok && *std::min_element(f.x.begin(), f.x.end()) == 127 &&
                      *std::max_element(f.x.begin(), f.x.end()) == 200 && f.y[0] == 127;
    _exit(line ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A reader that dies under the limit, for example on failed allocation, shows here as a child
  // that did not exit.
  ASSERT_TRUE(WIFEXITED(status)) << "the reader died";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
