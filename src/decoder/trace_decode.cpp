// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace_decode.h"

#include <QFile>
#include <QImageReader>

#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace laserpic::decoder {
namespace {

// The largest picture decoded whole for a trace: a 4096 x 4096 colour one.
constexpr qint64 kMostWholeBytes = qint64(64) * 1024 * 1024;

TraceDecoded refused(Failure failure, const char* detail, QSize announced = {}) {
  TraceDecoded out;
  out.failure = failure;
  out.announced = announced;
  out.detail = QString::fromLatin1(detail);
  return out;
}

TraceDecoded fromDecoded(const Decoded& decoded) {
  TraceDecoded out;
  out.failure = decoded.failure;
  out.announced = decoded.announced;
  out.detail = decoded.detail;
  if (decoded.image.isNull()) {
    if (out.failure == Failure::None) out.failure = Failure::Damaged;
    return out;
  }
  out.picture = shapes::readForTrace(decoded.image);
  return out;
}

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool endedEarly = false;
  char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jpegFailed(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// A file cut short is drawn to its end in grey with only a warning; it is
// refused, as a cut-off bitmap is.
void jpegMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (level < 0 && errors->manager.msg_code == JWRN_JPEG_EOF) errors->endedEarly = true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libjpeg jumps out of its calls on errors: nothing with a destructor may
// live in this function's frame between setjmp and the jump, so the rows go
// to a reader owned by the caller.
bool readJpegRows(std::FILE* file, std::unique_ptr<shapes::TraceReader>& reader, QSize& source,
                  TraceDecoded& out) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFailed;
  errors.manager.emit_message = jpegMessage;
  JSAMPARRAY rows = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    // Data that ends inside the headers is no picture at all.
    out.failure = Failure::Damaged;
    out.detail = QString::fromLatin1(errors.message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    out = refused(Failure::Damaged, "the JPEG file holds no picture");
    return false;
  }
  const qint64 w = info.image_width, h = info.image_height;
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels) {
    jpeg_destroy_decompress(&info);
    out = refused(Failure::TooLarge, "the header announces too many pixels", QSize(int(w), int(h)));
    return false;
  }
  source = QSize(int(w), int(h));
  // The least power of two the decoder scales by that keeps the longer
  // side at or above the tracer's: the rest is averaged.
  info.scale_num = 1;
  info.scale_denom = 1;
  const qint64 longer = std::max(w, h);
  while (info.scale_denom < 8 &&
         (longer + 2 * info.scale_denom - 1) / (2 * info.scale_denom) >= shapes::kTraceLargestSide)
    info.scale_denom *= 2;
  shapes::RowKind kind = shapes::RowKind::Rgb;
  if (info.jpeg_color_space == JCS_GRAYSCALE) {
    info.out_color_space = JCS_GRAYSCALE;
    kind = shapes::RowKind::Grey;
  } else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    info.out_color_space = JCS_CMYK;
  } else {
    // Bytes in the order of a QRgb in memory.
    info.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  }
  jpeg_start_decompress(&info);
  reader =
      std::make_unique<shapes::TraceReader>(QSize(int(info.output_width), int(info.output_height)), kind);
  const bool cmyk = info.out_color_space == JCS_CMYK;
  rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                   info.output_width * info.output_components, 1);
  while (info.output_scanline < info.output_height) {
    jpeg_read_scanlines(&info, rows, 1);
    if (cmyk) {
      // Adobe's inverted CMYK, as the image plugin reads it.
      JSAMPLE* p = rows[0];
      auto* rgb = reinterpret_cast<QRgb*>(p);
      for (JDIMENSION x = 0; x < info.output_width; ++x) {
        const int k = p[4 * x + 3];
        rgb[x] = qRgb(k * p[4 * x] / 255, k * p[4 * x + 1] / 255, k * p[4 * x + 2] / 255);
      }
    }
    reader->addRow(rows[0]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (errors.endedEarly) {
    out = refused(Failure::Truncated, "the JPEG data ends early");
    return false;
  }
  return true;
}

TraceDecoded readJpeg(const QString& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
  if (!file) return refused(Failure::CannotOpen, "the file cannot be opened");
  std::unique_ptr<shapes::TraceReader> reader;
  QSize source;
  TraceDecoded out;
  if (!readJpegRows(file.get(), reader, source, out)) return out;
  out.picture = reader->finish();
  // The drawing comes in the picture's own pixels, not the decoder's
  // scaled ones.
  out.picture.source = source;
  return out;
}

}  // namespace

TraceDecoded decodeForTrace(const QString& path, PictureFormat format) {
  if (isMetafile(format)) return fromDecoded(decodeFile(path, format, shapes::kTraceLargestSide));
  if (format == PictureFormat::Jpeg) return readJpeg(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return refused(Failure::CannotOpen, "the file cannot be opened");
  // Qt's readers decode a whole picture at once. Past a bound the image
  // reader's own scaled read is taken, which keeps only a few rows; 1-bit
  // pictures, which that read would spread into colour and dither back,
  // stay far below it (100 megapixels are 12.5 MB).
  qint64 bytes = 0;
  {
    QImageReader reader(&file, formatToken(format));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    const int bits = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    if (size.isValid()) bytes = qint64(size.width()) * size.height() * std::max(bits, 1) / 8;
  }
  if (!file.seek(0)) return refused(Failure::ReadError, "the file cannot be read");
  if (bytes > kMostWholeBytes) return fromDecoded(decodeRaster(file, format, shapes::kTraceLargestSide));
  return fromDecoded(decodeWhole(file, format));
}

}  // namespace laserpic::decoder
