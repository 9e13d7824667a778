#include "decoder_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include "platform/child_limits.h"

namespace laserpic::decoder {
namespace {

// Only the tail of the helper's standard error matters: its reason comes last.
constexpr qsizetype kMaxHelperErrors = 4096;

QString programFileName() {
#ifdef Q_OS_WIN
  return QString::fromLatin1(kDecoderName) + QStringLiteral(".exe");
#else
  return QString::fromLatin1(kDecoderName);
#endif
}

QString typeName(PictureFormat format) { return QString::fromLatin1(formatToken(format)).toUpper(); }

}  // namespace

QString findDecoderBeside(const QString& binDir) {
  const QDir dir(binDir);
  for (const QString& candidate :
       {programFileName(), QStringLiteral("../libexec/laserpic/") + programFileName()}) {
    const QFileInfo info(QDir::cleanPath(dir.filePath(candidate)));
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
  }
  return {};
}

QString findDecoderProgram(const DecoderOptions& options) {
  if (!options.program.isEmpty()) return options.program;
  const QString named = qEnvironmentVariable(kDecoderEnvironment);
  if (!named.isEmpty()) return named;
  return findDecoderBeside(QCoreApplication::applicationDirPath());
}

QString failureReason(Failure failure, const FailureFacts& facts) {
  switch (failure) {
    case Failure::None:
      break;
    case Failure::CannotOpen:
      return QStringLiteral("не могу открыть файл (нет доступа?)");
    case Failure::ReadError:
      return QStringLiteral("ошибка чтения файла");
    case Failure::Damaged:
      return facts.type.isEmpty() ? QStringLiteral("файл повреждён или это не картинка")
                                  : QStringLiteral("файл повреждён или это не картинка %1").arg(facts.type);
    case Failure::Truncated:
      return QStringLiteral("файл обрезан: части картинки в нём нет");
    case Failure::TooLarge:
      return facts.size.isValid() ? QStringLiteral("картинка слишком большая (%1 × %2 точек)")
                                        .arg(facts.size.width())
                                        .arg(facts.size.height())
                                  : QStringLiteral("картинка слишком большая");
    case Failure::FileTooLarge:
      return QStringLiteral("файл слишком большой");
    case Failure::NoMemory:
      return QStringLiteral("файл слишком сложный: разбору не хватило памяти");
    case Failure::Missing:
      return QStringLiteral("файл не найден");
    case Failure::UnknownType:
      return QStringLiteral("картинки такого типа не открываются (подходят BMP, ICO, EMF, WMF, JPEG и PNG)");
    case Failure::TimedOut:
      return QStringLiteral("файл слишком сложный: разбор занял слишком много времени");
    case Failure::OutputTooLarge:
      return QStringLiteral("файл слишком сложный: разбор дал слишком много данных");
    case Failure::HelperMissing:
      return QStringLiteral("не запускается программа разбора картинок %1")
          .arg(QString::fromLatin1(kDecoderName));
    case Failure::HelperCrashed: {
      const QString name = platform::crashName(facts.code);
      return QStringLiteral("программа разбора картинок аварийно завершилась на этом файле (сигнал %1)")
          .arg(name.isEmpty() ? QString::number(facts.code)
                              : QStringLiteral("%1, %2").arg(facts.code).arg(name));
    }
    case Failure::HelperFailed:
      return QStringLiteral("программа разбора картинок завершилась с ошибкой (код %1)").arg(facts.code);
    case Failure::BadReply:
      return QStringLiteral("программа разбора картинок дала неверный ответ");
    case Failure::Cancelled:
      return QStringLiteral("загрузка прервана");
  }
  return {};
}

PictureResult decodePicture(const QString& path, int maxSide, const DecoderOptions& options) {
  PictureDecodeJob job(path, maxSide, options);
  QEventLoop loop;
  QObject::connect(&job, &PictureDecodeJob::finished, &loop, &QEventLoop::quit);
  job.start();
  if (!job.isFinished()) loop.exec();
  // The loop also ends when the application quits.
  if (!job.isFinished()) {
    job.cancel();
    PictureResult cancelled;
    cancelled.failure = Failure::Cancelled;
    cancelled.reason = failureReason(Failure::Cancelled);
    return cancelled;
  }
  return job.result();
}

PictureDecodeJob::PictureDecodeJob(QString path, int maxSide, DecoderOptions options, QObject* parent)
    : QObject(parent),
      mPath(std::move(path)),
      mMaxSide(qBound(1, maxSide, kMaxRasterSide)),
      mOptions(std::move(options)) {
  mDeadline.setSingleShot(true);
  connect(&mDeadline, &QTimer::timeout, this, [this] {
    mTimedOut = true;
    stopHelper();
  });
  connect(&mProcess, &QProcess::readyReadStandardOutput, this, &PictureDecodeJob::readOutput);
  connect(&mProcess, &QProcess::readyReadStandardError, this, &PictureDecodeJob::readErrors);
  connect(&mProcess, &QProcess::finished, this, &PictureDecodeJob::helperEnded);
  connect(&mProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) fail(Failure::HelperMissing);
  });
}

PictureDecodeJob::~PictureDecodeJob() { cancel(); }

void PictureDecodeJob::start() {
  if (mFinished || mProcess.state() != QProcess::NotRunning) return;
  const QFileInfo info(mPath);
  const auto format = formatForSuffix(info.suffix());
  const QString program = findDecoderProgram(mOptions);
  Failure early = Failure::None;
  if (!info.isFile())
    early = Failure::Missing;
  else if (!format)
    early = Failure::UnknownType;
  else if (program.isEmpty())
    early = Failure::HelperMissing;
  mStarting = true;
  if (early != Failure::None) {
    fail(early);
    mStarting = false;
    return;
  }

  mType = typeName(*format);
  mProcess.setProgram(program);
  mProcess.setArguments(
      {QString::fromLatin1(formatToken(*format)), QString::number(mMaxSide), info.absoluteFilePath()});
  mProcess.setStandardInputFile(QProcess::nullDevice());
  platform::limitChild(mProcess, {mOptions.memoryBytes, mOptions.cpuSeconds});
  mDeadline.start(mOptions.timeoutMs);
  mProcess.start();
  mStarting = false;
}

void PictureDecodeJob::cancel() {
  mDeadline.stop();
  mProcess.disconnect(this);
  if (mProcess.state() != QProcess::NotRunning) {
    mProcess.kill();
    mProcess.waitForFinished(5000);
  }
}

void PictureDecodeJob::readOutput() {
  if (mOutputTooLarge) {
    mProcess.readAllStandardOutput();
    return;
  }
  mOutput += mProcess.readAllStandardOutput();
  if (mOutput.size() > rasterReplySize(mMaxSide)) {
    mOutputTooLarge = true;
    mOutput.clear();
    stopHelper();
  }
}

void PictureDecodeJob::readErrors() {
  mErrors += mProcess.readAllStandardError();
  if (mErrors.size() > kMaxHelperErrors) mErrors = mErrors.right(kMaxHelperErrors);
}

void PictureDecodeJob::stopHelper() {
  if (mProcess.state() != QProcess::NotRunning) mProcess.kill();
}

void PictureDecodeJob::helperEnded() {
  mDeadline.stop();
  readOutput();
  readErrors();
  if (mOutputTooLarge) return fail(Failure::OutputTooLarge);
  if (mTimedOut) return fail(Failure::TimedOut);
  const int code = mProcess.exitCode();
  if (mProcess.exitStatus() == QProcess::CrashExit) {
    if (platform::childEnd(code) == platform::ChildEnd::Crashed)
      return fail(Failure::HelperCrashed, {{}, code, {}});
    return fail(Failure::TimedOut);
  }
  if (code != 0) {
    const HelperFailure said = parseFailureLine(mErrors);
    if (said.failure == Failure::None) return fail(Failure::HelperFailed, {{}, code, {}});
    return fail(said.failure, {said.size, 0, mType});
  }
  PictureResult result;
  result.image = decodeRasterReply(mOutput, mMaxSide);
  mOutput.clear();
  if (result.image.isNull()) return fail(Failure::BadReply);
  finish(result);
}

void PictureDecodeJob::fail(Failure failure, FailureFacts facts) {
  PictureResult result;
  result.failure = failure;
  result.reason = failureReason(failure, facts);
  result.error = QStringLiteral("Не могу загрузить картинку\n%1\n%2")
                     .arg(QFileInfo(mPath).absoluteFilePath(), result.reason);
  finish(result);
}

void PictureDecodeJob::finish(PictureResult result) {
  if (mFinished) return;
  mFinished = true;
  mDeadline.stop();
  mResult = std::move(result);
  // A job that ends inside start() reports from the event loop, as any other.
  if (mStarting)
    QMetaObject::invokeMethod(this, &PictureDecodeJob::finished, Qt::QueuedConnection);
  else
    emit finished();
}

QString pictureDialogFilter() {
  return QStringLiteral(
      "Все картинки (*.bmp *.ico *.emf *.wmf *.jpg *.jpeg *.png);;"
      "Точечный рисунок (*.bmp);;Значок (*.ico);;Расширенный метафайл (*.emf);;"
      "Метафайл (*.wmf);;JPEG (*.jpg *.jpeg);;PNG (*.png)");
}

}  // namespace laserpic::decoder
