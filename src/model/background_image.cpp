/*
 * Loads a background picture chosen by its file extension. Bitmaps, icons and JPEGs are decoded in
 * process by QImageReader, with side and pixel limits and, for bitmaps, a check that the pixel
 * data is all there. WMF and EMF files are piped to a separate converter program, and its reply is
 * decoded as a raster. That program runs under memory and CPU limits and a deadline, and is killed
 * when it runs too long or writes too much. Every failure gives a null image and a message;
 * loadBackgroundImage puts the file's absolute path in it.
 */
#include "background_image.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QtEndian>

#include "platform/child_limits.h"
#include "raster_reply.h"

namespace laserpic::model {
namespace {

// In megabytes. QImageReader::setAllocationLimit is a static setting, so decodeRaster sets it for
// every reader in the process.
constexpr int kImageAllocationLimitMb = 256;
constexpr qsizetype kMaxHelperMessage = 4096;

QString failureText(const QString& path, const QString& reason) {
  return QStringLiteral("Не могу загрузить картинку\n%1\n%2").arg(QFileInfo(path).absoluteFilePath(), reason);
}

BackgroundResult failed(const QString& path, const QString& reason) { return {QImage(), failureText(path, reason)}; }

// Qt decodes a cut-off uncompressed bitmap without complaint, filling the
// missing rows; the header says how many bytes the pixels need.
bool bitmapIsComplete(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // These are the 14-byte file header plus the info header up to its compression field: pixel
  // offset at 10, header size at 14, width at 18, height at 22, bits per pixel at 28 and
  // compression at 30. A file shorter than that counts as cut off.
  const QByteArray head = file.read(34);
  if (head.size() < 34) return false;
  const auto* d = reinterpret_cast<const uchar*>(head.constData());
  const quint32 headerSize = qFromLittleEndian<quint32>(d + 14);
  if (headerSize < 40) return true;  // old core headers: left to the decoder
  const quint32 offset = qFromLittleEndian<quint32>(d + 10);
  const qint64 width = qFromLittleEndian<qint32>(d + 18);
  const qint64 height = qFromLittleEndian<qint32>(d + 22);
  const quint16 bits = qFromLittleEndian<quint16>(d + 28);
  const quint32 compression = qFromLittleEndian<quint32>(d + 30);
  if (compression != 0 && compression != 3) return true;  // run-length data has no fixed size
  // Rows are padded to four bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes. A
  // negative height marks a top-down bitmap, hence qAbs.
  const qint64 stride = (width * bits + 31) / 32 * 4;
  return file.size() >= qint64(offset) + stride * qAbs(height);
}

BackgroundResult decodeRaster(const QString& path, const QByteArray& format) {
  QImageReader reader(path, format);
  // The extension decides: a .bmp holding anything else is refused.
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  QImageReader::setAllocationLimit(kImageAllocationLimitMb);
  if (!reader.canRead()) return failed(path, QStringLiteral("the file is not a readable %1 picture").arg(QString::fromLatin1(format).toUpper()));
  const QSize size = reader.size();
  // When the header gives no size, this check is skipped and only the allocation limit bounds the
  // read.
  if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
                         qint64(size.width()) * size.height() > kMaxPicturePixels))
    return failed(path, QStringLiteral("the picture is too large (%1 by %2)").arg(size.width()).arg(size.height()));
  if (format == "bmp" && !bitmapIsComplete(path)) return failed(path, QStringLiteral("the bitmap is cut off"));
  QImage image = reader.read();
  if (image.isNull()) return failed(path, reader.errorString());
  return {image, {}};
}

// The helper's own line among whatever the libraries printed.
QString helperReason(const QByteArray& err) {
  const QByteArray prefix = "laserpic-metafile: ";
  const qsizetype at = err.lastIndexOf(prefix);
  if (at < 0) return QStringLiteral("the metafile converter cannot read it");
  // This takes the text after the last prefix, up to its line end. An error ending in
  // "laserpic-metafile: bad header\n" gives "bad header".
  QByteArray line = err.mid(at + prefix.size());
  const qsizetype end = line.indexOf('\n');
  if (end >= 0) line.truncate(end);
  return QString::fromUtf8(line).trimmed();
}

}  // namespace

QString pictureDialogFilter() {
  return QStringLiteral(
      "Все картинки (*.bmp *.ico *.emf *.wmf *.jpg *.jpeg);;"
      "Точечный рисунок (*.bmp);;Значок (*.ico);;Расширенный метафайл (*.emf);;"
      "Метафайл (*.wmf);;JPEG (*.jpg *.jpeg)");
}

QString defaultMetafileHelperPath() {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/laserpic-metafile");
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStringLiteral(LASERPIC_METAFILE_HELPER_BUILD_PATH);
}

BackgroundResult runMetafileHelper(const QByteArray& data, const QString& kind, const MetafileHelperOptions& options) {
  const QString program = options.program.isEmpty() ? defaultMetafileHelperPath() : options.program;
  QProcess process;
  process.setProgram(program);
  process.setArguments({kind});
  platform::limitChild(process, {options.memoryBytes, options.cpuSeconds});
  // The deadline counts from before the start, so the helper's start-up time comes out of the same
  // budget.
  QDeadlineTimer deadline(options.timeoutMs);
  process.start();
  if (!process.waitForStarted(options.timeoutMs))
    return {QImage(), QStringLiteral("the metafile converter did not start (%1)").arg(process.errorString())};
  process.write(data);
  process.closeWriteChannel();

  QByteArray out;
  QByteArray err;
  bool tooLarge = false;
  bool timedOut = false;
  while (true) {
    // Both pipes are read every 20 ms so the helper never blocks on a full pipe. The state check
    // catches an end that waitForFinished missed.
    const bool finished = process.waitForFinished(20) || process.state() == QProcess::NotRunning;
    out += process.readAllStandardOutput();
    // Only the tail matters: the helper's reason comes last.
    err += process.readAllStandardError();
    if (err.size() > kMaxHelperMessage) err = err.right(kMaxHelperMessage);
    if (out.size() > kMaxRasterReplySize) tooLarge = true;
    if (finished) break;
    if (tooLarge || deadline.hasExpired()) {
      // Too much output is reported as such rather than as a timeout. A helper that finishes with
      // oversize output gets the same answer.
      timedOut = !tooLarge;
      process.kill();
      process.waitForFinished(1000);
      break;
    }
  }
  if (timedOut) return {QImage(), QStringLiteral("the metafile converter took too long and was stopped")};
  if (tooLarge) return {QImage(), QStringLiteral("the metafile converter gave too much output")};
  // The exit code means something only after a normal exit, so a crash is checked first.
  if (process.exitStatus() == QProcess::CrashExit)
    return {QImage(), QStringLiteral("the metafile converter failed on this file and was stopped")};
  if (process.exitCode() != 0) return {QImage(), helperReason(err)};
  QString error;
  QImage image = decodeRasterReply(out, &error);
  if (image.isNull()) return {QImage(), error};
  return {image, {}};
}

BackgroundResult loadBackgroundImage(const QString& path, const MetafileHelperOptions& helper) {
  const QFileInfo info(path);
  if (!info.isFile()) return failed(path, QStringLiteral("the file does not exist"));
  const QString suffix = info.suffix().toLower();
  if (suffix == QLatin1String("bmp")) return decodeRaster(path, "bmp");
  if (suffix == QLatin1String("ico")) return decodeRaster(path, "ico");
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return decodeRaster(path, "jpeg");
  if (suffix != QLatin1String("wmf") && suffix != QLatin1String("emf"))
    return failed(path, QStringLiteral("unknown picture file extension"));

  // The size is checked before reading, and the read stops one byte past the limit even if the
  // file has grown since.
  if (info.size() > kMaxMetafileBytes) return failed(path, QStringLiteral("the metafile is too large"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failed(path, file.errorString());
  const QByteArray data = file.read(kMaxMetafileBytes + 1);
  if (file.error() != QFileDevice::NoError) return failed(path, file.errorString());
  BackgroundResult result = runMetafileHelper(data, suffix, helper);
  // runMetafileHelper's messages do not name the file; the path is added here.
  if (!result.ok()) result.error = failureText(path, result.error);
  return result;
}

}  // namespace laserpic::model
