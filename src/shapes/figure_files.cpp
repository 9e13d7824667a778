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

QString named(const QString& path, const QString& reason) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// An input file, opened read-only, with its bytes: at most `limit` of them
// read into memory, or the whole file mapped when `limit` is 0, so that a
// huge file costs address space, not memory.
class Input {
 public:
  Input(const QString& path, qint64 limit) : mFile(path) {
    const QFileInfo info(path);
    if (!info.exists()) {
      mError = QStringLiteral("файл не найден");
      return;
    }
    if (!info.isFile()) {
      mError = QStringLiteral("это не файл");
      return;
    }
    if (!mFile.open(QIODevice::ReadOnly)) {
      mError = QStringLiteral("файл не открывается: %1").arg(model::fileErrorInRussian(mFile.errorString()));
      return;
    }
    if (limit == 0) {
      const qint64 size = mFile.size();
      const uchar* map = size > 0 ? mFile.map(0, size) : nullptr;
      if (map != nullptr) {
        mBytes = QByteArrayView(map, size);
        return;
      }
      if (size > 0) {
        mError = QStringLiteral("файл не читается: %1").arg(model::fileErrorInRussian(mFile.errorString()));
        return;
      }
    }
    mRead = mFile.read(limit > 0 ? limit : 0);
    if (mFile.error() != QFileDevice::NoError) {
      mError = QStringLiteral("файл не читается: %1").arg(model::fileErrorInRussian(mFile.errorString()));
      return;
    }
    mBytes = mRead;
  }

  const QString& error() const { return mError; }
  QByteArrayView bytes() const { return mBytes; }

 private:
  QFile mFile;
  QByteArray mRead;
  QByteArrayView mBytes;
  QString mError;
};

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

FitResult fitWith(const ImportOptions& options, const Drawing& drawing, Placement placement) {
  return options.fitter ? options.fitter(drawing, placement) : fitDrawing(drawing, placement);
}

ImportedFigure importPicture(const QString& path) {
  Input in(path, model::kPictureFileSize);
  if (!in.error().isEmpty()) return failed(in.error());
  if (in.bytes().size() < model::kPictureFileSize)
    return failed(QStringLiteral("в файле %1 байт, а в картинке их %2")
                      .arg(in.bytes().size())
                      .arg(model::kPictureFileSize));
  model::FigureModel scratch;
  const QByteArray bytes = in.bytes().toByteArray();
  model::loadPictureBytes(scratch, bytes, path);
  ImportedFigure out;
  out.ok = true;
  out.x = scratch.PicX;
  out.y = scratch.PicY;
  out.pictureFile = bytes;
  return out;
}

ImportedFigure importIlda(const QString& path, const ImportOptions& options) {
  const Input in(path, 0);
  if (!in.error().isEmpty()) return failed(in.error());
  const ilda::FrameResult frame = ilda::readFrame(in.bytes(), options.ildaFrame);
  if (!frame.ok) return failed(frame.error);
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
    if (info.isFile() && info.size() > svg::kMostBytes)
      return failed(QStringLiteral("файл больше %1 МБ").arg(svg::kMostBytes / (1024 * 1024)));
  }
  const Input in(path, svg::kMostBytes + 1);
  if (!in.error().isEmpty()) return failed(in.error());
  const svg::DrawingResult drawing = readSvg(in.bytes().toByteArray());
  if (!drawing.ok) return failed(drawing.error);
  return fromFit(fitWith(options, drawing.drawing, Placement::Fit));
}

QByteArray pictureFileOf(const model::PointArray& x, const model::PointArray& y,
                         const QByteArray& template_) {
  model::FigureModel scratch;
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
  if (!out.ok) out.error = named(path, out.error);
  if (!out.warning.isEmpty()) out.warning = named(path, out.warning);
  return out;
}

ImportedDrawing importDrawing(const QString& path, const ImportOptions& options) {
  ImportedDrawing out;
  // Every kind is read as importFigure reads it; the fit only places.
  bool placed = false;
  ImportOptions reading = options;
  reading.fitter = [&](const Drawing& drawing, Placement placement) {
    placed = true;
    out.drawing = placedDrawing(drawing, placement);
    FitResult taken;
    taken.ok = !out.drawing.empty();
    if (!taken.ok) taken.error = QStringLiteral("в рисунке нет ни одной точки");
    return taken;
  };
  const ImportedFigure figure = importFigure(path, reading);
  if (!figure.ok) {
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
      if (!ilda::isWritableFormat(options.ildaFormat))
        return {false, named(path, QStringLiteral("формат ILDA %1 не записывается, можно 0, 1, 4 или 5")
                                       .arg(options.ildaFormat))};
      bytes = ilda::writeFigure(x, y, pictureName, options.ildaFormat);
      break;
    case FigureFileType::Svg:
    case FigureFileType::Unknown:
      return {false, named(path, QStringLiteral("картинки записываются только в .fgr и .ild"))};
  }
  QString reason;
  if (!model::saveWholeFile(path, bytes, &reason))
    return {false,
            named(path, QStringLiteral("не удалось записать: %1").arg(model::fileErrorInRussian(reason)))};
  return {true, {}};
}

}  // namespace laserpic::shapes
