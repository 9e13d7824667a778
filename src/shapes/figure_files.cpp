// SPDX-License-Identifier: GPL-3.0-or-later
#include "figure_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "model/file_errors.h"
#include "model/picture_file.h"
#include "shapes/combine.h"
#include "shapes/fitter.h"
#include "shapes/svg.h"

namespace laserpic::shapes {
namespace {

// Puts the path, in the platform's separators, ahead of a reason; importFigure and exportFigure
// use it for every error and warning.
QString named(const QString& path, const QString& reason) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Opens an input file read-only; the reason, in Russian, when it cannot be.
QString openInput(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly) {
  // Testing existence and kind before opening gives a separate reason for a missing path and for a
  // directory, which open() alone would not tell apart.
  const QFileInfo info(file.fileName());
  if (!info.exists()) return QStringLiteral("файл не найден");
  if (!info.isFile()) return QStringLiteral("это не файл");
  if (!file.open(mode))
    return QStringLiteral("файл не открывается: %1").arg(model::fileErrorInRussian(file.errorString()));
  return {};
}

QString readFailure(const QFile& file) {
  return QStringLiteral("файл не читается: %1").arg(model::fileErrorInRussian(file.errorString()));
}

QString changedWhileRead() { return QStringLiteral("файл изменился во время чтения"); }

// At most `limit` bytes of an input file.
class Input {
 public:
  // On success error() is empty; a file shorter than the limit is not an error here, so callers
  // check the byte count themselves.
  Input(const QString& path, qint64 limit) : mFile(path) {
    mError = openInput(mFile);
    if (!mError.isEmpty()) return;
    mBytes = mFile.read(limit);
    if (mFile.error() != QFileDevice::NoError) mError = readFailure(mFile);
  }

  const QString& error() const { return mError; }
  const QByteArray& bytes() const { return mBytes; }

 private:
  QFile mFile;
  QByteArray mBytes;
  QString mError;
};

// An ILDA file, read a stretch at a time through one block, so that a file
// of hundreds of big frames costs little memory and a walk over many small
// sections few system calls. Its size is taken once: when another program
// cuts the file meanwhile, reads come up short and say so (a mapping would
// die of SIGBUS on the pages that are gone).
class FileSource final : public ilda::ByteSource {
 public:
  explicit FileSource(QFile& file) : mFile(file), mSize(file.size()) {}

  qint64 size() const override { return mSize; }

  bool read(qint64 offset, qsizetype length, QByteArray* out) override {
    // The cached block is used only when the whole requested range lies in it; otherwise it is
    // refilled starting at the requested offset.
    if (offset < mBlockAt || offset + length > mBlockAt + mBlock.size()) {
      // At least the requested length, otherwise a block of up to kBlock that stops at the
      // recorded size: offset 100 with size 1000 and length 10 gives min(16384, 900) = 900 bytes.
      const qint64 want = std::max<qint64>(length, std::min<qint64>(kBlock, mSize - offset));
      mBlock.clear();
      mBlockAt = offset;
      if (!mFile.seek(offset)) return failed(readFailure(mFile));
      // A single read may return less than asked, so this loops until the block is full.
      while (mBlock.size() < want) {
        const QByteArray more = mFile.read(want - mBlock.size());
        if (mFile.error() != QFileDevice::NoError) return failed(readFailure(mFile));
        // An empty read before the block is full means the file is now shorter than the size
        // recorded when it was opened.
        if (more.isEmpty()) return failed(changedWhileRead());
        mBlock += more;
      }
    }
    *out = mBlock.mid(qsizetype(offset - mBlockAt), length);
    return true;
  }

  QString error() const override { return mError; }

 private:
  static constexpr qint64 kBlock = 16 * 1024;

  bool failed(const QString& why) {
    mError = why;
    // Clearing the block makes the next request refill it instead of trusting bytes from a failed
    // read.
    mBlock.clear();
    return false;
  }

  QFile& mFile;
  const qint64 mSize;
  QByteArray mBlock;
  qint64 mBlockAt = 0;
  QString mError;
};

// Carries only the reason; the points and ok stay at their defaults.
ImportedFigure failed(const QString& reason) {
  ImportedFigure out;
  out.error = reason;
  return out;
}

ImportedFigure fromFit(const FitResult& fit) {
  if (!fit.ok) return failed(fit.error);
  ImportedFigure out;
  out.ok = true;
  out.x = fit.x;
  out.y = fit.y;
  out.warning = fit.warning;
  return out;
}

// The caller's fitter, when set, replaces fitDrawing; importDrawing uses this to take the drawing
// instead of a fitted figure.
FitResult fitWith(const ImportOptions& options, const Drawing& drawing, Placement placement) {
  return options.fitter ? options.fitter(drawing, placement) : fitDrawing(drawing, placement);
}

ImportedFigure importPicture(const QString& path) {
  // At most one picture's worth of bytes is read, so bytes past that are ignored, and shorter
  // files are refused below.
  Input in(path, model::kPictureFileSize);
  if (!in.error().isEmpty()) return failed(in.error());
  if (in.bytes().size() < model::kPictureFileSize)
    return failed(QStringLiteral("в файле %1 байт, а в картинке их %2")
                      .arg(in.bytes().size())
                      .arg(model::kPictureFileSize));
  model::FigureModel scratch;
  const QByteArray& bytes = in.bytes();
  model::loadPictureBytes(scratch, bytes, path);
  ImportedFigure out;
  out.ok = true;
  out.x = scratch.PicX;
  out.y = scratch.PicY;
  // The file's own bytes are returned with the points.
  out.pictureFile = bytes;
  return out;
}

ImportedFigure importIlda(const QString& path, const ImportOptions& options) {
  QFile file(path);
  // Unbuffered, so that reads go through FileSource's own block without a second buffer in QFile.
  if (const QString why = openInput(file, QIODevice::ReadOnly | QIODevice::Unbuffered); !why.isEmpty())
    return failed(why);
  FileSource source(file);
  // The callback runs once the file is open and before any frame is read.
  if (options.opened) options.opened();
  const ilda::FrameResult frame = ilda::readFrame(source, options.ildaFrame);
  // Read in stretches, a file rewritten meanwhile could give a frame that
  // was never in it.
  if (file.size() != source.size()) return failed(changedWhileRead());
  if (!frame.ok) return failed(frame.error);
  // An exact frame with no fit requested is taken point for point without calling any fitter.
  if (frame.exact && !options.fit) {
    ImportedFigure out;
    out.ok = true;
    out.x = frame.x;
    out.y = frame.y;
    return out;
  }
  return fromFit(fitWith(options, frame.drawing, options.fit ? Placement::Fit : Placement::Keep));
}

ImportedFigure importSvg(const QString& path, const ImportOptions& options) {
  const SvgReader& readSvg = options.readSvg;
  if (!readSvg) return failed(QStringLiteral("рисунки SVG здесь не читаются"));
  {
    const QFileInfo info(path);
    // An oversized regular file is refused before anything is read; other paths go on so that
    // Input reports why they cannot be opened.
    if (info.isFile() && info.size() > svg::kMostBytes)
      return failed(QStringLiteral("файл больше %1 МБ").arg(svg::kMostBytes / (1024 * 1024)));
  }
  // One byte past the limit is read, so a file that grew after the size check still gives readSvg
  // more than kMostBytes.
  const Input in(path, svg::kMostBytes + 1);
  if (!in.error().isEmpty()) return failed(in.error());
  const svg::DrawingResult drawing = readSvg(in.bytes());
  if (!drawing.ok) return failed(drawing.error);
  return fromFit(fitWith(options, drawing.drawing, Placement::Fit));
}

QByteArray pictureFileOf(const model::PointArray& x, const model::PointArray& y,
                         const QByteArray& template_) {
  model::FigureModel scratch;
  // Without a template of full size every byte starts at kCentre; a shorter template is ignored,
  // not copied in part.
  scratch.FileImage.fill(model::kCentre);
  if (template_.size() >= model::kPictureFileSize)
    std::copy_n(template_.constData(), model::kPictureFileSize,
                reinterpret_cast<char*>(scratch.FileImage.data()));
  scratch.PicX = x;
  scratch.PicY = y;
  return model::pictureBytesForSave(scratch);
}

}  // namespace

FigureFileType figureFileType(const QString& path) {
  // Only the last suffix counts, in any case: "a.FGR" is a picture and "a.svg.ild" is ILDA.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("fgr")) return FigureFileType::Picture;
  if (suffix == QLatin1String("ild")) return FigureFileType::Ilda;
  if (suffix == QLatin1String("svg")) return FigureFileType::Svg;
  return FigureFileType::Unknown;
}

ImportedFigure importFigure(const QString& path, const ImportOptions& options) {
  ImportedFigure out;
  switch (figureFileType(path)) {
    case FigureFileType::Picture:
      out = importPicture(path);
      break;
    case FigureFileType::Ilda:
      out = importIlda(path, options);
      break;
    case FigureFileType::Svg:
      out = importSvg(path, options);
      break;
    case FigureFileType::Unknown:
      out.error = QStringLiteral("неизвестный тип файла, картинки читаются из .fgr, .ild и .svg");
      break;
  }
  // The path is added to the error only on failure, and to a warning whenever there is one.
  if (!out.ok) out.error = named(path, out.error);
  if (!out.warning.isEmpty()) out.warning = named(path, out.warning);
  return out;
}

ImportedDrawing importDrawing(const QString& path, const ImportOptions& options) {
  ImportedDrawing out;
  // Every kind is read as importFigure reads it; the fit only places.
  bool placed = false;
  ImportOptions reading = options;
  // This fitter is captured by reference: it records that it ran and stores the placed drawing in
  // out instead of fitting 256 points.
  reading.fitter = [&](const Drawing& drawing, Placement placement) {
    placed = true;
    FitResult taken;
    // A drawing refused by degenerateReason fails here as it would in a real fit.
    taken.error = degenerateReason(drawing, placement);
    if (!taken.error.isEmpty()) return taken;
    out.drawing = placedDrawing(drawing, placement);
    taken.ok = !out.drawing.empty();
    if (!taken.ok) taken.error = QStringLiteral("в рисунке нет ни одной точки");
    return taken;
  };
  const ImportedFigure figure = importFigure(path, reading);
  if (!figure.ok) {
    // A failure returns only the error and drops anything the fitter stored.
    out = ImportedDrawing{};
    out.error = figure.error;
    return out;
  }
  // Picture files and our own exact ILDA frames are figures already.
  if (!placed) out.drawing = figureDrawing(figure.x, figure.y);
  out.ok = true;
  return out;
}

ExportResult exportFigure(const QString& path, const model::PointArray& x, const model::PointArray& y,
                          const QString& pictureName, const ExportOptions& options) {
  QByteArray bytes;
  switch (figureFileType(path)) {
    case FigureFileType::Picture:
      bytes = pictureFileOf(x, y, options.pictureFile);
      break;
    case FigureFileType::Ilda:
      // The format is checked before anything is written, so an unsupported one leaves the file
      // untouched.
      if (!ilda::isWritableFormat(options.ildaFormat))
        return {false, named(path, QStringLiteral("формат ILDA %1 не записывается, можно 0, 1, 4 или 5")
                                       .arg(options.ildaFormat))};
      bytes = ilda::writeFigure(x, y, pictureName, options.ildaFormat);
      break;
    case FigureFileType::Svg:
    // SVG can be read but not written, so it is refused along with unknown types.
    case FigureFileType::Unknown:
      return {false, named(path, QStringLiteral("картинки записываются только в .fgr и .ild"))};
  }
  QString reason;
  // The write reason from saveWholeFile is passed through fileErrorInRussian, as read errors are.
  if (!model::saveWholeFile(path, bytes, &reason))
    return {false,
            named(path, QStringLiteral("не удалось записать: %1").arg(model::fileErrorInRussian(reason)))};
  return {true, {}};
}

}  // namespace laserpic::shapes
