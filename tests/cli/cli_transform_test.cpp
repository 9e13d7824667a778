// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli transform: the steps in their fixed order, clamping, errors.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli/run_cli.h"
#include "editing/transform.h"
#include "model/picture_file.h"
#include "support/temp_files.h"

using namespace laserpic;
using namespace laserpic::clitest;

namespace {

// A 40 x 20 rectangle, its four corners repeated round the list, with 127
// in every spare byte; the centre of its points is (120, 110).
QByteArray rectanglePicture() {
  QByteArray b(model::kPictureFileSize, char(127));
  const int corners[4][2] = {{100, 100}, {140, 100}, {140, 120}, {100, 120}};
  for (int i = 0; i < 256; ++i) {
    b[i] = char(corners[i % 4][0]);
    b[1024 + i] = char(corners[i % 4][1]);
  }
  return b;
}

struct Corner {
  int x, y;
};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CliTransformTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  QString path(const QString& name) const { return mDir.filePath(name); }

  QTemporaryDir mDir;
};

TEST_F(CliTransformTest, StepsRunInTheirFixedOrder) {
  const QString in = write("rect.fgr", rectanglePicture());
  const QString out = path("out.fgr");
  const struct {
    QStringList options;
    Corner first, third;  // points 0 and 2
  } cases[] = {
      {{"--rotate", "90"}, {130, 90}, {110, 130}},
      {{"--rotate", "-90"}, {110, 130}, {130, 90}},
      // Far beyond a turn: by the exact remainder, 296 and 80 degrees.
      {{"--rotate", "1e308"}, {102, 124}, {138, 96}},
      {{"--rotate", "8e17"}, {126, 89}, {114, 131}},
      {{"--mirror", "x"}, {140, 100}, {100, 120}},
      {{"--mirror", "y"}, {100, 120}, {140, 100}},
      // Repeated, the mirrors add up.
      {{"--mirror", "x", "--mirror", "y"}, {140, 120}, {100, 100}},
      {{"--mirror", "xy", "--mirror=x"}, {140, 120}, {100, 100}},
      {{"--scale", "50"}, {110, 105}, {130, 115}},
      // Scaled before turned, whatever the order on the line.
      {{"--rotate", "90", "--scale-x", "200", "--scale-y", "100"}, {130, 70}, {110, 150}},
      // Y counts upward, as the editor's readout: DY 7 moves the figure up.
      {{"--move", "5,7"}, {105, 93}, {145, 113}},
      {{"--move", "0,-7"}, {100, 107}, {140, 127}},
      // Moved, then centred: the move is undone.
      {{"--centre", "--move", "50,0"}, {107, 117}, {147, 137}},
      {{"--fill"}, {0, 64}, {254, 191}},
      // The point people call (100, 155) is the field's (100, 100).
      {{"--rotate", "90", "--pivot", "100,155"}, {100, 100}, {80, 140}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.join(' ').toStdString());
    const Outcome r = cli(QStringList{"transform", in, out} + c.options);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QByteArray b = readAll(out);
    ASSERT_EQ(b.size(), model::kPictureFileSize);
    EXPECT_EQ(uchar(b[0]), c.first.x);
    EXPECT_EQ(uchar(b[1024]), c.first.y);
    EXPECT_EQ(uchar(b[2]), c.third.x);
    EXPECT_EQ(uchar(b[1026]), c.third.y);
    // The spare stretches of the picture file are carried over.
    EXPECT_EQ(b.mid(256, 768), rectanglePicture().mid(256, 768));
  }
}

TEST_F(CliTransformTest, ClampedPointsAreWarnedOfAndTheFigureIsWritten) {
  const QString in = write("rect.fgr", rectanglePicture());
  const QString out = path("out.ild");
  const Outcome r = cli({"transform", in, out, "--move", "116,0"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, QStringLiteral("laserpic-cli: предупреждение: 128 точек за краем поля\n"));
  const Outcome back = cli({"transform", out, path("back.fgr")});
  ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
  const QByteArray b = readAll(path("back.fgr"));
  EXPECT_EQ(uchar(b[0]), 216);
  EXPECT_EQ(uchar(b[1]), 255);
}

TEST_F(CliTransformTest, EvenSpacesThePointsAsTheButtonDoes) {
  // A line out and back with its points bunched at the start.
  QByteArray bunched(model::kPictureFileSize, char(127));
  model::PointArray x{}, y{};
  for (int i = 0; i < 256; ++i) {
    x[size_t(i)] = static_cast<std::uint8_t>(i < 200 ? 20 + i / 10 : 20 + (255 - i) * 200 / 55);
    y[size_t(i)] = 127;
    bunched[i] = char(x[size_t(i)]);
  }
  const QString in = write("bunched.fgr", bunched);
  const Outcome r = cli({"transform", in, path("even.fgr"), "--even"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const editing::RespaceResult expected = editing::respaceEvenly(x, y);
  const QByteArray b = readAll(path("even.fgr"));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(uchar(b[i]), expected.x[size_t(i)]) << i;
}

TEST_F(CliTransformTest, WrongOptionsExitWith2AndWriteNothing) {
  const QString in = write("rect.fgr", rectanglePicture());
  const QString out = path("out.fgr");
  const QStringList cases[] = {
      {"transform", in},
      {"transform", in, path("out.svg")},
      {"transform", in, out, "--scale", "50", "--scale-x", "20"},
      {"transform", in, out, "--scale", "0"},
      {"transform", in, out, "--scale", "-50"},
      {"transform", in, out, "--scale-y", "much"},
      {"transform", in, out, "--rotate", "right"},
      {"transform", in, out, "--rotate", "inf"},
      {"transform", in, out, "--mirror", "z"},
      {"transform", in, out, "--move", "5"},
      {"transform", in, out, "--move", "a,b"},
      {"transform", in, out, "--pivot", "1,2,3"},
      {"transform", in, out, "--shear", "10"},
      {"transform", in, out, "--move"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.mid(3).join(' ').toStdString());
    const Outcome r = cli(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Использование: laserpic-cli transform")))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

}  // namespace
