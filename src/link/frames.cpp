// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames.h"

#include "codepage.h"

namespace laserpic::link {
namespace {

// Fills bytes 1..8 of the name frame, after the 0x00 header and before the eight name bytes.
constexpr std::array<std::uint8_t, 8> kDataSpecial = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr char kNameHeader = 0x00;
// Point bytes pass through coordinateByte and stay within 2..253, so they never match these
// headers or the 0x00 and 0x01 ones.
constexpr char kFirstHalfHeader = static_cast<char>(0xFF);
constexpr char kSecondHalfHeader = static_cast<char>(0xFE);
constexpr char kClosingHeader = 0x01;
constexpr char kClosingMark = 0x78;

std::uint8_t byteAt(const QByteArray& frame, int offset) {
  return static_cast<std::uint8_t>(frame.at(offset));
}

// One header byte plus 128 (x, y) pairs gives 257 bytes: x at odd offsets, y at even ones. first
// is 0 for the first half and 128 for the second.
QByteArray halfFrame(char header, const model::PointArray& x, const model::PointArray& y, int first,
                     bool invertX, bool invertY) {
  QByteArray frame(kHalfFrameSize, '\0');
  frame[0] = header;
  for (int k = 0; k < model::kPointCount / 2; ++k) {
    frame[1 + 2 * k] = static_cast<char>(coordinateByte(x[first + k], invertX));
    frame[2 + 2 * k] = static_cast<char>(coordinateByte(y[first + k], invertY));
  }
  return frame;
}

// Reads the bytes back from the frame, so the log shows coordinates after inversion and clamping.
void appendPoints(QString& line, const QByteArray& frame) {
  for (int k = 0; k < model::kPointCount / 2; ++k) {
    line += QString::number(byteAt(frame, 1 + 2 * k));
    line += QLatin1Char('-');
    line += QString::number(byteAt(frame, 2 + 2 * k));
    line += QLatin1String("   ");
  }
}

}  // namespace

// Example: 0xC0 folds to 0x41. 0x7F becomes 0 and then a space. 0x3F '?' is below 0x7F and stays
// as it is.
std::uint8_t nameByte(std::uint8_t codePageByte) {
  std::uint8_t b = codePageByte;
  if (b >= 0x7F) b = static_cast<std::uint8_t>(b - 0x7F);
  if (b <= 0x20) b = 0x20;
  return b;
}

// Positions past the encoded text get 0, which nameByte turns into a space. Bytes beyond the
// eighth are dropped.
NameBytes nameBytes(const QString& text) {
  const QByteArray codePage = toWindows1251(text);
  NameBytes out{};
  for (int i = 0; i < kNameLength; ++i)
    out[i] = nameByte(i < codePage.size() ? static_cast<std::uint8_t>(codePage.at(i)) : 0);
  return out;
}

// Example: 0 inverted is 255, which is kept to 253. An uninverted 1 becomes 2.
std::uint8_t coordinateByte(std::uint8_t value, bool invert) {
  std::uint8_t v = invert ? static_cast<std::uint8_t>(255 - value) : value;
  if (v < 2) v = 2;
  if (v > 253) v = 253;
  return v;
}

UploadFrames buildUpload(const model::PointArray& x, const model::PointArray& y, const QString& nameText,
                         bool invertX, bool invertY) {
  UploadFrames upload;

  // 1 header + 8 fixed bytes + 8 name bytes = kNameFrameSize (17).
  QByteArray& name = upload.frames[0];
  name.reserve(kNameFrameSize);
  name.append(kNameHeader);
  for (std::uint8_t b : kDataSpecial) name.append(static_cast<char>(b));
  for (std::uint8_t b : nameBytes(nameText)) name.append(static_cast<char>(b));

  upload.frames[1] = halfFrame(kFirstHalfHeader, x, y, 0, invertX, invertY);
  upload.frames[2] = halfFrame(kSecondHalfHeader, x, y, model::kPointCount / 2, invertX, invertY);
  upload.frames[3] = QByteArray{} + kClosingHeader + kClosingMark;
  return upload;
}

// The name line is always written. Bytes 9..16 are the name bytes as actually sent.
QStringList uploadLog(const UploadFrames& upload, const QString& nameText, int framesBegun,
                      qint64 bytesSent) {
  QStringList lines;

  QString first = QStringLiteral(" Data Special: ");
  for (int i = 1; i <= 8; ++i) first += QString::number(byteAt(upload.frames[0], i)) + QLatin1String("  ");
  first += QStringLiteral("    Имя картинки: ") + nameText + QLatin1String("      ");
  for (int i = 9; i < kNameFrameSize; ++i)
    first += QString::number(byteAt(upload.frames[0], i)) + QLatin1String("  ");
  lines << first;

  // The point entries are written before each half goes out, so a transfer
  // that stopped early lists the points of the half it was sending.
  if (framesBegun >= 2) {
    lines << QStringLiteral(" ");
    QString points = QStringLiteral(" Запись данных(X-Y):  ");
    points.reserve(points.size() + model::kPointCount * 12);
    appendPoints(points, upload.frames[1]);
    if (framesBegun >= 3) appendPoints(points, upload.frames[2]);
    lines << points;
  }

  lines << QStringLiteral(" ");
  lines << QStringLiteral("  CRC =     всего отправлено ") + QString::number(bytesSent) +
               QStringLiteral(" байт ");
  return lines;
}

// Byte 0 is left 0, the same value as the name-frame header. Example: code 0 goes out as 1, 255 as
// 254, and 0x84 is unchanged.
QByteArray commandFrame(std::uint8_t code, std::uint8_t parameter) {
  auto keepOffEnds = [](std::uint8_t b) -> char {
    if (b == 0) return 1;
    if (b == 255) return static_cast<char>(254);
    return static_cast<char>(b);
  };
  QByteArray frame(kCommandFrameSize, '\0');
  frame[1] = keepOffEnds(code);
  frame[2] = keepOffEnds(parameter);
  return frame;
}

}  // namespace laserpic::link
