// SPDX-License-Identifier: GPL-3.0-or-later
// The helper's decoding, run in this process.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "decoder/picture_decode.h"
#include "fixtures/metafiles.h"
#include "fixtures/pictures.h"
#include "support/temp_files.h"

using namespace laserpic;
using decoder::Decoded;
using decoder::Failure;
using decoder::PictureFormat;
using fixtures::encoded;
using fixtures::twoColours;

namespace {

// Wraps the bytes in a read-only QBuffer so that decodeRaster reads them as it would any device.
// The array is taken by value because QBuffer needs a non-const pointer to it, and the buffer
// lives only for this call.
Decoded decodeBytes(QByteArray bytes, PictureFormat format, int maxSide) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return decoder::decodeRaster(buffer, format, maxSide);
}

}  // namespace

// Every format encodes the same fixture picture: red on the left half, blue on the right. A
// largest side of 1024 is above both of its sides, so the decoded size must equal the encoded one.
TEST(PictureDecode, EveryFormatDecodesAndSmallPicturesKeepTheirSize) {
  const struct {
    PictureFormat format;
    QByteArray bytes;
  } cases[] = {
      {PictureFormat::Bmp, encoded(twoColours(), "bmp")},
      {PictureFormat::Ico, encoded(twoColours(), "ico")},
      {PictureFormat::Jpeg, encoded(twoColours(), "jpeg")},
      {PictureFormat::Png, encoded(twoColours(), "png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(decoder::formatToken(c.format).constData());
    const Decoded d = decodeBytes(c.bytes, c.format, 1024);
    ASSERT_FALSE(d.image.isNull()) << d.detail.toStdString();
    EXPECT_EQ(d.image.size(), QSize(40, 30));
    EXPECT_TRUE(fixtures::nearlyRed(d.image.pixel(5, 15)));
    EXPECT_TRUE(fixtures::nearlyBlue(d.image.pixel(35, 15)));
  }
}

// Scaling 3000 x 2000 to a largest side of 600 gives a factor of 0.2, so the height becomes 2000 *
// 0.2 = 400. The columns 100 and 500 fall well inside the red and blue halves.
TEST(PictureDecode, BigPicturesComeScaledToTheLargestSide) {
  const QImage big = twoColours({3000, 2000});
  for (PictureFormat format : {PictureFormat::Bmp, PictureFormat::Jpeg, PictureFormat::Png}) {
    SCOPED_TRACE(decoder::formatToken(format).constData());
    const Decoded d = decodeBytes(encoded(big, decoder::formatToken(format)), format, 600);
    ASSERT_FALSE(d.image.isNull()) << d.detail.toStdString();
    EXPECT_EQ(d.image.size(), QSize(600, 400));
    EXPECT_TRUE(fixtures::nearlyRed(d.image.pixel(100, 200)));
    EXPECT_TRUE(fixtures::nearlyBlue(d.image.pixel(500, 200)));
  }
}

// Metafiles are decoded from a file path rather than a buffer. Only the longer side is pinned to
// 300, so whatever size the fixture declares, the picture is scaled to that side. The centre pixel
// must be the rectangle's red.
TEST(PictureDecode, MetafilesFillTheLargestSide) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
    PictureFormat format;
  } cases[] = {{"a.wmf", fixtures::wmfRectangle(), PictureFormat::Wmf},
               {"a.emf", fixtures::emfRectangle(), PictureFormat::Emf}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decoder::decodeFile(fakes::writeTestFile(dir, c.name, c.bytes), c.format, 300);
    ASSERT_FALSE(d.image.isNull()) << d.detail.toStdString();
    EXPECT_EQ(qMax(d.image.width(), d.image.height()), 300);
    EXPECT_TRUE(fixtures::nearlyRed(d.image.pixel(d.image.width() / 2, d.image.height() / 2)));
  }
}

TEST(PictureDecode, DamagedCutOffAndAbsurdFilesAreRefusedWithTheirReason) {
  QByteArray smashed = encoded(twoColours(), "jpeg");
  // Overwrites bytes 4 to 159, bounded by the array's size, so the start of the stream survives
  // and the damage lies inside it.
  for (int i = 4; i < 160 && i < smashed.size(); ++i) smashed[i] = char(0x5A);
  const QByteArray bmp = encoded(twoColours({200, 150}), "bmp");
  const QByteArray jpeg = encoded(twoColours({200, 150}), "jpeg");
  // A reason is expected for each case. The announced size is set only for TooLarge, where the
  // header's claimed dimensions are reported back; every other case expects an empty size.
  const struct {
    const char* name;
    QByteArray bytes;
    PictureFormat format;
    Failure failure;
    QSize announced;
  } cases[] = {
      {"smashed jpeg", smashed, PictureFormat::Jpeg, Failure::Damaged, {}},
      {"empty jpeg", QByteArray(), PictureFormat::Jpeg, Failure::Damaged, {}},
      {"png in a bmp", encoded(twoColours(), "png"), PictureFormat::Bmp, Failure::Damaged, {}},
      {"jpeg in an ico", encoded(twoColours(), "jpeg"), PictureFormat::Ico, Failure::Damaged, {}},
      {"bitmap header only", bmp.left(20), PictureFormat::Bmp, Failure::Damaged, {}},
      // Cut-off pictures are refused alike, whatever the format would make of them.
      {"cut-off bmp", bmp.left(bmp.size() / 2), PictureFormat::Bmp, Failure::Truncated, {}},
      {"cut-off jpeg", jpeg.left(jpeg.size() / 2), PictureFormat::Jpeg, Failure::Truncated, {}},
      {"cut-off png", encoded(twoColours(), "png").chopped(20), PictureFormat::Png, Failure::Damaged, {}},
      // Absurd headers are refused before any pixel is read.
      {"bmp of 60000 x 60000",
       fixtures::bitmapClaiming(60000, 60000),
       PictureFormat::Bmp,
       Failure::TooLarge,
       {60000, 60000}},
      {"bmp of 20000 x 20000",
       fixtures::bitmapClaiming(20000, 20000),
       PictureFormat::Bmp,
       Failure::TooLarge,
       {20000, 20000}},
      {"bmp of 40000 x 10",
       fixtures::bitmapClaiming(40000, 10),
       PictureFormat::Bmp,
       Failure::TooLarge,
       {40000, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decodeBytes(c.bytes, c.format, 1024);
    EXPECT_TRUE(d.image.isNull());
    EXPECT_EQ(d.failure, c.failure) << d.detail.toStdString();
    EXPECT_EQ(d.announced, c.announced);
  }
}

// Bitmaps whose pixels have no fixed size (run-length) or whose header the
// usual size check did not read (the old core header): whole ones decode,
// and every cut-off one is refused, since the reader would fill the missing
// rows with its first colour.
TEST(PictureDecode, RunLengthAndCoreBitmapsDecodeWholeOrAreRefusedCutOff) {
  using fixtures::bitmapOf;
  using fixtures::runLengthPixels;
  // Each row holds 40 pixels of three bytes, in the blue, green, red order of the bitmap format.
  // That makes 120 bytes, a multiple of four, so no row padding is needed.
  QByteArray rows;  // 24 bits, bottom row first, each row 120 bytes
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      rows += x < 20 ? QByteArray("\x00\x00\xFF", 3) : QByteArray("\xFF\x00\x00", 3);
  // The first argument, 40 or 12, matches the size of the info and core headers. The compression
  // values follow the bitmap format: 1 is RLE8, 2 is RLE4, 0 is uncompressed. An RLE8 stream
  // without its end-of-bitmap marker is still expected to decode.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"rle8", bitmapOf(40, 40, 30, 8, 1, runLengthPixels(8, 40, 30))},
      {"rle8 with absolute pixels and a delta", bitmapOf(40, 40, 30, 8, 1, runLengthPixels(8, 40, 30, true))},
      {"rle8 without its end-of-bitmap", bitmapOf(40, 40, 30, 8, 1, runLengthPixels(8, 40, 30).chopped(2))},
      {"rle4", bitmapOf(40, 40, 30, 4, 2, runLengthPixels(4, 40, 30))},
      {"rle4 with absolute pixels and a delta", bitmapOf(40, 40, 30, 4, 2, runLengthPixels(4, 40, 30, true))},
      {"core header", bitmapOf(12, 40, 30, 24, 0, rows)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decodeBytes(c.bytes, PictureFormat::Bmp, 1024);
    ASSERT_FALSE(d.image.isNull()) << d.detail.toStdString();
    EXPECT_EQ(d.image.size(), QSize(40, 30));
    EXPECT_TRUE(fixtures::nearlyRed(d.image.pixel(5, 15)));
    EXPECT_TRUE(fixtures::nearlyBlue(d.image.pixel(35, 15)));
    EXPECT_TRUE(fixtures::nearlyBlue(d.image.pixel(35, 0)));  // the top row comes last
    // Half of it, or all but the right half of the top row.
    for (const QByteArray& cut : {c.bytes.left(c.bytes.size() / 2), c.bytes.chopped(6)}) {
      // Both cuts must come back as Truncated, never as a picture with rows filled in.
      const Decoded refused = decodeBytes(cut, PictureFormat::Bmp, 1024);
      EXPECT_TRUE(refused.image.isNull()) << cut.size() << " of " << c.bytes.size() << " bytes";
      EXPECT_EQ(refused.failure, Failure::Truncated) << refused.detail.toStdString();
    }
  }
}

// The oversized metafile is grown with QFile::resize, so its content is zeros. Because it must
// still be refused as FileTooLarge rather than Damaged, the size limit has to be checked before
// any content is parsed.
TEST(PictureDecode, FileProblems) {
  QTemporaryDir dir;
  EXPECT_EQ(decoder::decodeFile(dir.filePath("missing.bmp"), PictureFormat::Bmp, 100).failure,
            Failure::CannotOpen);
  QByteArray cut = fixtures::wmfRectangle();
  cut.chop(10);
  EXPECT_EQ(decoder::decodeFile(fakes::writeTestFile(dir, "cut.wmf", cut), PictureFormat::Wmf, 100).failure,
            Failure::Damaged);
  const QString huge = fakes::writeTestFile(dir, "huge.emf", QByteArray());
  // One byte past kMaxMetafileBytes, the smallest size that must be refused.
  ASSERT_TRUE(QFile::resize(huge, decoder::kMaxMetafileBytes + 1));
  EXPECT_EQ(decoder::decodeFile(huge, PictureFormat::Emf, 100).failure, Failure::FileTooLarge);
}

// These cases pin down rounding and limits. For 9000 x 6000: 6000 * 1024 / 9000 = 682.7, which
// rounds to 683. For 30000 x 2 the exact height of 0.07 still yields 1, never 0. For 1025 x 10 the
// height of 9.99 rounds back to 10. Sizes already within the limit, 40 x 30 and 1024 x 1024, come
// back unchanged.
TEST(PictureDecode, FittedSizeKeepsProportionsAndNeverGrows) {
  const struct {
    QSize size;
    int maxSide;
    QSize fitted;
  } cases[] = {
      {{40, 30}, 1024, {40, 30}},    {{9000, 6000}, 1024, {1024, 683}},  {{6000, 9000}, 1024, {683, 1024}},
      {{30000, 2}, 1024, {1024, 1}}, {{1024, 1024}, 1024, {1024, 1024}}, {{1025, 10}, 1024, {1024, 10}},
  };
  // The width is printed on failure to tell the cases apart.
  for (const auto& c : cases) EXPECT_EQ(decoder::fittedSize(c.size, c.maxSide), c.fitted) << c.size.width();
}
