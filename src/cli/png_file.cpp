// SPDX-License-Identifier: GPL-3.0-or-later
#include "png_file.h"

#include <array>

namespace laserpic::cli {
namespace {

// This is the CRC-32 that PNG chunks carry, with the reflected polynomial 0xedb88320. The
// 256-entry table is built once, on the first call.
std::uint32_t crc32(const QByteArray& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  // The byte is cast to uint8 first, so a negative char cannot sign-extend into the table index.
  for (char b : bytes) c = table[(c ^ std::uint8_t(b)) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

// PNG stores integers big-endian: for example, 0x00000200 is written as the bytes 00 00 02 00.
void putBig32(QByteArray& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(char((v >> shift) & 0xff));
}

void chunk(QByteArray& out, const char* type, const QByteArray& data) {
  putBig32(out, std::uint32_t(data.size()));
  // The CRC covers the four type bytes and the data, but not the length.
  const QByteArray typed = QByteArray(type, 4) + data;
  out.append(typed);
  putBig32(out, crc32(typed));
}

}  // namespace

QByteArray pngBytes(int width, int height, const std::vector<std::uint32_t>& pixels) {
  QByteArray header;
  putBig32(header, std::uint32_t(width));
  putBig32(header, std::uint32_t(height));
  header.append(char(8));     // bits per sample
  header.append(char(2));     // truecolour
  header.append(3, char(0));  // deflate, adaptive filters, no interlace

  QByteArray raw;
  // Each row is one filter byte plus three bytes per pixel; width 512 gives 1537 bytes a row.
  raw.reserve(height * (1 + 3 * width));
  for (int y = 0; y < height; ++y) {
    raw.append(char(0));  // no filter
    for (int x = 0; x < width; ++x) {
      // pixels must hold width × height entries. The top byte (alpha) is dropped and only R, G and
      // B are written.
      const std::uint32_t p = pixels[std::size_t(y) * width + x];
      raw.append(char((p >> 16) & 0xff));
      raw.append(char((p >> 8) & 0xff));
      raw.append(char(p & 0xff));
    }
  }
  // qCompress puts the length before the zlib stream PNG wants.
  const QByteArray deflated = qCompress(raw, 9).mid(4);

  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", deflated);
  chunk(png, "IEND", {});
  return png;
}

}  // namespace laserpic::cli
