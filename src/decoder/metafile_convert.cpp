// SPDX-License-Identifier: GPL-3.0-or-later
#include "metafile_convert.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace laserpic::decoder {
namespace {

// Marks a placeable WMF when found at offset 0; the standard header then starts after the 22-byte
// placeable header.
constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr int kPlaceableSize = 22;
// Size of the standard WMF header in bytes; its size field counts 16-bit words, so a valid header
// states 9.
constexpr int kWmfHeaderSize = 18;
constexpr quint32 kEmfSignature = 0x464D4520u;  // " EMF"
// The first EMF record must have this type, and a record of type kEmrEof ends the walk.
constexpr quint32 kEmrHeader = 1;
constexpr quint32 kEmrEof = 14;
// Smallest header record accepted; the fields read at offsets 40 to 64 all lie inside it.
constexpr int kEmfMinHeaderSize = 88;

// Little-endian reads with no bounds check: each caller first makes sure that two or four bytes
// remain at the offset.
quint16 u16(const QByteArray& d, qsizetype at) {
  return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(d.constData()) + at);
}
quint32 u32(const QByteArray& d, qsizetype at) {
  return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(d.constData()) + at);
}

// Stores the reason only when the caller passed an error pointer, and returns false so that checks
// can return it directly.
bool fail(QString* error, const char* why) {
  if (error) *error = QString::fromLatin1(why);
  return false;
}

}  // namespace

bool checkWmfStructure(const QByteArray& data, QString* error) {
  qsizetype at = 0;
  // A placeable header moves the standard header 22 bytes on; data shorter than 4 bytes is taken
  // as having none and then fails the size check.
  if (data.size() >= 4 && u32(data, 0) == kPlaceableKey) at = kPlaceableSize;
  if (data.size() < at + kWmfHeaderSize) return fail(error, "the metafile header is incomplete");
  const quint16 type = u16(data, at);
  const quint16 headerWords = u16(data, at + 2);
  // Only types 1 and 2 with a header size of 9 words pass; anything else is refused before any
  // record is walked.
  if ((type != 1 && type != 2) || headerWords != kWmfHeaderSize / 2)
    return fail(error, "not a Windows metafile");
  // The library sizes its record buffer from the header's largest record.
  const qint64 largestRecord = qint64(u32(data, at + 12)) * 2;
  // The stated size is in words, doubled here to bytes in 64 bits so the doubling cannot wrap, and
  // may not exceed the whole file.
  if (largestRecord > data.size()) return fail(error, "the metafile header is inconsistent");
  at += kWmfHeaderSize;
  while (true) {
    // Each record needs its 4-byte word count and its 2-byte function number, so fewer than 6
    // bytes left means the data stops before an end record.
    if (data.size() - at < 6) return fail(error, "the metafile ends inside a record");
    const qint64 bytes = qint64(u32(data, at)) * 2;
    const quint16 function = u16(data, at + 4);
    // A record stating 3 words spans 6 bytes, the smallest allowed; each record also has to fit in
    // the bytes that remain.
    if (bytes < 6 || bytes > data.size() - at) return fail(error, "a metafile record lies outside the file");
    if (bytes > largestRecord) return fail(error, "the metafile header is inconsistent");
    // Function 0 is the end record: the walk succeeds there, and bytes after it are not examined.
    if (function == 0) return true;
    // Every record is at least 6 bytes, so each pass moves forward and the loop ends at an end
    // record or a failure.
    at += bytes;
  }
}

bool checkEmfStructure(const QByteArray& data, QString* error) {
  // The fixed header part must be present before the type and the signature are read.
  if (data.size() < kEmfMinHeaderSize) return fail(error, "the metafile header is incomplete");
  // The first record has to be the header record with the signature at offset 40.
  if (u32(data, 0) != kEmrHeader || u32(data, 40) != kEmfSignature)
    return fail(error, "not an enhanced metafile");
  qsizetype at = 0;
  while (true) {
    if (data.size() - at < 8) return fail(error, "the metafile ends inside a record");
    const quint32 type = u32(data, at);
    const quint32 size = u32(data, at + 4);
    // Sizes must be at least 8 and a multiple of 4, and must fit in the bytes left; each such size
    // moves the walk forward.
    if (size < 8 || size % 4 != 0 || size > quint64(data.size() - at))
      return fail(error, "a metafile record lies outside the file");
    // Only the first record, the header, has its inner fields checked.
    if (at == 0) {
      if (size < quint32(kEmfMinHeaderSize)) return fail(error, "the metafile header is incomplete");
      // The description and the pixel format must lie inside the header
      // record, and the description must end in a zero character, which
      // the library looks for whatever the stated length.
      const quint32 descriptionChars = u32(data, 60);
      const quint32 descriptionAt = u32(data, 64);
      // A zero length and a zero offset together mean no description, and the checks are skipped;
      // 10 characters at offset 88 give an end of 108, which must not exceed the header record's
      // size.
      if (descriptionChars != 0 || descriptionAt != 0) {
        const quint64 end = quint64(descriptionAt) + quint64(descriptionChars) * 2;
        // The description must start past the fixed header part, on a 16-bit boundary.
        if (descriptionAt < quint32(kEmfMinHeaderSize) || descriptionAt % 2 != 0 || end > size)
          return fail(error, "the metafile header is inconsistent");
        bool terminated = false;
        // Looks for a zero among the stated 16-bit characters; the condition i + 1 < end keeps
        // each two-byte read inside the range.
        for (quint64 i = descriptionAt; i + 1 < end && !terminated; i += 2)
          terminated = u16(data, qsizetype(i)) == 0;
        if (!terminated) return fail(error, "the metafile header is inconsistent");
      }
      // The 32-bit value at offset 48 may not be larger than the data itself.
      if (u32(data, 48) > quint64(data.size())) return fail(error, "the metafile header is inconsistent");
      // Read only when the header record is at least 100 bytes long; a nonzero value at 88 plus
      // the value at 92 must stay within the record.
      if (size >= 100 && u32(data, 88) != 0 && quint64(u32(data, 88)) + u32(data, 92) > size)
        return fail(error, "the metafile header is inconsistent");
    }
    // Reaching the end record ends the walk, but only if it has at least 20 bytes; anything after
    // it is ignored.
    if (type == kEmrEof) {
      if (size < 20) return fail(error, "the metafile's end record is incomplete");
      return true;
    }
    at += size;
  }
}

QByteArray wmfToSvg(const QByteArray& data, QString* error) {
  // The library looks for the PostScript base fonts, which a desktop may lack;
  // the DejaVu faces stand in for them, and the base fonts win where present.
  static char urw[] = "/usr/share/fonts/type1/urw-base35";
  static char dejavu[] = "/usr/share/fonts/truetype/dejavu";
  // Static storage keeps these lists alive past the call and gives writable char arrays for the
  // library's char* fields; a null pointer ends the directory list.
  static char* fontDirs[] = {urw, dejavu, nullptr};
  // A first entry that is all null gives empty lists: no WMF font names and no substitutes.
  static wmfFontMap noWmfMap[] = {{nullptr, nullptr, nullptr, nullptr, nullptr}};
  static wmfMapping noSubstitutes[] = {{nullptr, nullptr, FT_ENCODING_NONE}};
  // Gives each base PostScript name a DejaVu file of the same style; Symbol takes the plain sans
  // file, and the null entry ends the list.
  static wmfMapping psToFile[] = {
      {const_cast<char*>("Times-Roman"), const_cast<char*>("DejaVuSerif.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Times-Italic"), const_cast<char*>("DejaVuSerif-Italic.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Times-Bold"), const_cast<char*>("DejaVuSerif-Bold.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Times-BoldItalic"), const_cast<char*>("DejaVuSerif-BoldItalic.ttf"),
       FT_ENCODING_NONE},
      {const_cast<char*>("Helvetica"), const_cast<char*>("DejaVuSans.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Helvetica-Oblique"), const_cast<char*>("DejaVuSans-Oblique.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Helvetica-Bold"), const_cast<char*>("DejaVuSans-Bold.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Helvetica-BoldOblique"), const_cast<char*>("DejaVuSans-BoldOblique.ttf"),
       FT_ENCODING_NONE},
      {const_cast<char*>("Courier"), const_cast<char*>("DejaVuSansMono.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Courier-Oblique"), const_cast<char*>("DejaVuSansMono-Oblique.ttf"),
       FT_ENCODING_NONE},
      {const_cast<char*>("Courier-Bold"), const_cast<char*>("DejaVuSansMono-Bold.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Courier-BoldOblique"), const_cast<char*>("DejaVuSansMono-BoldOblique.ttf"),
       FT_ENCODING_NONE},
      {const_cast<char*>("Symbol"), const_cast<char*>("DejaVuSans.ttf"), FT_ENCODING_NONE},
      {nullptr, nullptr, FT_ENCODING_NONE}};

  wmfAPI* api = nullptr;
  wmfAPI_Options options;
  // Zeroing leaves every option that is not set here empty; the flags name the fields the library
  // is to read.
  std::memset(&options, 0, sizeof options);
  options.function = wmf_svg_function;
  options.fontdirs = fontDirs;
  options.font.wmf = noWmfMap;
  options.font.sub = noSubstitutes;
  options.font.ps = psToFile;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP;
  // The API may exist even when the start failed, so it is destroyed whenever it is non-null.
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    fail(error, "the WMF library did not start");
    return {};
  }
  QByteArray copy = data;  // the library wants a writable buffer
  QByteArray svg;
  wmfD_Rect bbox;
  unsigned int width = 0;
  unsigned int height = 0;
  wmf_svg_t* device = WMF_SVG_GetData(api);
  // Opening, scanning for the bounding box and sizing at 72 dots per inch must all succeed; the ||
  // chain stops at the first step that fails.
  if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) != wmf_E_None ||
      wmf_scan(api, 0, &bbox) != wmf_E_None || wmf_display_size(api, &width, &height, 72, 72) != wmf_E_None) {
    fail(error, "the WMF library cannot read the metafile");
  } else {
    // The output stream and the scanned box and size go onto the SVG device before playing, which
    // draws into that stream.
    device->out = wmf_stream_create(api, nullptr);
    device->Description = const_cast<char*>("laserpic");
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
    char* buffer = nullptr;
    unsigned long length = 0;
    // The stream is closed whether or not playing worked, so that its buffer and length come back
    // and the bytes can be copied before the API goes.
    wmf_stream_destroy(api, device->out, &buffer, &length);
    if (!played) {
      fail(error, "the WMF library cannot draw the metafile");
    } else if (buffer && length > 0) {
      svg = QByteArray(buffer, qsizetype(length));
    } else {
      fail(error, "the WMF library gave no drawing");
    }
    // The stream's memory belongs to the API and goes with it.
  }
  // Reached by both branches after a successful start, so the API is destroyed once in every case.
  wmf_api_destroy(api);
  return svg;
}

QByteArray emfToSvg(const QByteArray& data, QString* error) {
  generatorOptions options;
  std::memset(&options, 0, sizeof options);
  options.nameSpace = const_cast<char*>("svg");
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  QByteArray copy = data;
  char* out = nullptr;
  size_t length = 0;
  // Conversion runs on a copy; whatever buffer comes back is copied and then freed, even when the
  // result reports failure.
  const int ok = emf2svg(copy.data(), size_t(copy.size()), &out, &length, &options);
  QByteArray svg;
  if (ok && out && length > 0) svg = QByteArray(out, qsizetype(length));
  std::free(out);
  // A failed result, a null buffer and empty output all end in this one message.
  if (svg.isEmpty()) fail(error, "the EMF library cannot read the metafile");
  return svg;
}

QImage renderSvg(const QByteArray& svg, int maxSide, QString* error) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) {
    fail(error, "the converted drawing is not valid SVG");
    return {};
  }
  QSizeF size = renderer.viewBoxF().size();
  // The viewBox sets the proportions; without one, the default size is used.
  if (size.isEmpty()) size = renderer.defaultSize();
  const auto usable = [](double v) { return std::isfinite(v) && v > 1e-3 && v < 1e9; };
  // A side that is not finite, not above 0.001, or not below 1e9 gives way to a square.
  if (!usable(size.width()) || !usable(size.height())) size = QSizeF(maxSide, maxSide);
  // Scales so the longer side equals maxSide: a 400 by 300 viewBox at maxSide 1000 becomes 1000 by
  // 750.
  size *= maxSide / std::max(size.width(), size.height());
  // Rounding then clamping keeps each side between 1 and maxSide: 10000 by 1 at 1000 scales to
  // 1000 by 0.1, which rounds to 0 and is clamped to 1.
  const QSize pixels(qBound(1, int(std::lround(size.width())), maxSide),
                     qBound(1, int(std::lround(size.height())), maxSide));
  QImage image(pixels, QImage::Format_ARGB32);
  if (image.isNull()) {
    fail(error, "no memory for the image");
    return {};
  }
  // A new QImage holds no defined pixels, so the white fill also becomes the background behind any
  // transparent parts.
  image.fill(Qt::white);
  QPainter painter(&image);
  // The drawing is stretched to the whole image; because the image keeps its proportions, rounding
  // is the only distortion.
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  painter.end();
  return image;
}

QImage convertMetafile(MetafileKind kind, const QByteArray& data, int maxSide, QString* error) {
  // Each stage stops at the first failure and reports it through the same pointer: the structure
  // check, then SVG, then rendering; any kind other than Wmf takes the EMF path.
  const bool sound =
      kind == MetafileKind::Wmf ? checkWmfStructure(data, error) : checkEmfStructure(data, error);
  if (!sound) return {};
  const QByteArray svg = kind == MetafileKind::Wmf ? wmfToSvg(data, error) : emfToSvg(data, error);
  if (svg.isEmpty()) return {};
  return renderSvg(svg, maxSide, error);
}

}  // namespace laserpic::decoder
