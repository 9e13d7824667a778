// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include "decoder/helper_tasks.h"
#include "platform/child_limits.h"

namespace laserpic::decoder {
namespace {

// Only the tail of the helper's standard error matters: its reason comes last.
constexpr qsizetype kMaxHelperErrors = 4096;
// How long cancelling waits for a killed helper to end.
constexpr int kReapWaitMs = 50;

// The helper's file name, with ".exe" added on Windows.
QString programFileName() {
#ifdef Q_OS_WIN
  return QString::fromLatin1(kDecoderName) + QStringLiteral(".exe");
#else
  return QString::fromLatin1(kDecoderName);
#endif
}

}  // namespace

// Two places are tried in turn: beside the binary, then ../libexec/laserpic. The first regular,
// executable file wins; cleanPath removes the "..", and the result is empty when neither place
// fits.
QString findDecoderBeside(const QString& binDir) {
  const QDir dir(binDir);
  for (const QString& candidate :
       {programFileName(), QStringLiteral("../libexec/laserpic/") + programFileName()}) {
    const QFileInfo info(QDir::cleanPath(dir.filePath(candidate)));
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
  }
  return {};
}

// Priority order: an explicit program in the options, then the environment variable, then the
// search beside this application. An empty result makes start fail with HelperMissing.
QString findDecoderProgram(const DecoderOptions& options) {
  if (!options.program.isEmpty()) return options.program;
  const QString named = qEnvironmentVariable(kDecoderEnvironment);
  if (!named.isEmpty()) return named;
  return findDecoderBeside(QCoreApplication::applicationDirPath());
}

// Turns a failure into the sentence shown to the user. Failure::None, and any value the switch
// does not match, give an empty string.
QString failureReason(Failure failure, const FailureFacts& facts) {
  switch (failure) {
    case Failure::None:
      break;
    case Failure::CannotOpen:
      return QStringLiteral("не могу открыть файл (нет доступа?)");
    case Failure::ReadError:
      return QStringLiteral("ошибка чтения файла");
    case Failure::Damaged:
      // With a known type the sentence ends with it, for example "... не картинка PNG".
      return facts.type.isEmpty() ? QStringLiteral("файл повреждён или это не картинка")
                                  : QStringLiteral("файл повреждён или это не картинка %1").arg(facts.type);
    case Failure::Truncated:
      return QStringLiteral("файл обрезан: части картинки в нём нет");
    case Failure::TooLarge:
      // The pixel size is quoted only when the helper reported a valid one.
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
      // When crashName has no name for the code, only the number is shown.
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
    case Failure::Refused:
      return QStringLiteral("программа разбора отказалась читать файл");
  }
  return {};
}

QString typeName(PictureFormat format) { return QString::fromLatin1(formatToken(format)).toUpper(); }

// A refusal is told in the helper's own words; every other failure uses the fixed sentences.
QString reasonOf(const HelperRun& run) {
  return run.failure() == Failure::Refused ? run.words() : failureReason(run.failure(), run.facts());
}

// Runs the helper and blocks in waitFor until it ends. wordsFor chooses the message for each
// failure. On success the helper's standard output is returned and error is left alone.
std::optional<QByteArray> answerFromHelper(const QStringList& arguments, const QByteArray& input,
                                           qint64 mostOutput, const DecoderOptions& options, QString& error,
                                           const HelperWords& wordsFor) {
  HelperRun run(options);
  run.start(arguments, input, mostOutput);
  // A wait that returns false is reported as a cancellation.
  if (!waitFor(run)) {
    error = wordsFor(Failure::Cancelled, run);
    return std::nullopt;
  }
  if (run.failure() != Failure::None) {
    error = wordsFor(run.failure(), run);
    return std::nullopt;
  }
  return run.takeOutput();
}

// The reply may be at most kMaxDrawingReplySize bytes. Output that does not decode as a drawing is
// reported as BadReply, even though the helper ended well.
std::optional<DrawingReply> drawingFromHelper(const QStringList& arguments, const QByteArray& input,
                                              const DecoderOptions& options, QString& error,
                                              const HelperWords& wordsFor) {
  const std::optional<QByteArray> answer =
      answerFromHelper(arguments, input, kMaxDrawingReplySize, options, error, wordsFor);
  if (!answer) return std::nullopt;
  std::optional<DrawingReply> reply = decodeDrawingReply(*answer);
  if (!reply) error = failureReason(Failure::BadReply);
  return reply;
}

QStringList traceArguments(const shapes::TraceOptions& trace) {
  const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  // Always three arguments: the threshold as a number, then invert and invertDarkGround as "1" or
  // "0".
  return {QString::number(trace.threshold), flag(trace.invert), flag(trace.invertDarkGround)};
}

shapes::TraceResult traceFromHelper(const QStringList& arguments, const QByteArray& input,
                                    const DecoderOptions& options, const HelperWords& wordsFor) {
  // result.ok stays false, with error filled in, unless a drawing reply decoded.
  shapes::TraceResult result;
  std::optional<DrawingReply> reply = drawingFromHelper(arguments, input, options, result.error, wordsFor);
  if (!reply) return result;
  result.ok = true;
  result.drawing = std::move(reply->drawing);
  result.threshold = reply->threshold;
  result.inverted = reply->inverted;
  return result;
}

shapes::svg::DrawingResult svgDrawing(const QByteArray& document, const DecoderOptions& options) {
  shapes::svg::DrawingResult result;
  // A document without text is read without fonts, which costs less.
  const QStringList task = shapes::svg::mayHoldText(document)
                               ? QStringList{QStringLiteral("svg")}
                               : QStringList{QStringLiteral("svg"), QStringLiteral("plain")};
  // A cancelled run gets the generic sentence; every other failure goes through reasonOf.
  std::optional<DrawingReply> reply =
      drawingFromHelper(task, document, options, result.error, [](Failure failure, const HelperRun& run) {
        return failure == Failure::Cancelled ? failureReason(failure) : reasonOf(run);
      });
  if (!reply) return result;
  result.ok = true;
  result.drawing = std::move(reply->drawing);
  return result;
}

// Only these three failures get tracing words. Every other failure falls back to the decode
// reasons below.
std::optional<QString> traceStopped(Failure failure) {
  switch (failure) {
    case Failure::Cancelled:
      return QStringLiteral("Обводка прервана");
    case Failure::OutputTooLarge:
      return QStringLiteral("Не хватило памяти, чтобы обвести картинку");
    case Failure::TimedOut:
      return QStringLiteral("Картинка слишком сложная: обводка заняла слишком много времени");
    default:
      return std::nullopt;
  }
}

shapes::TraceResult traceFileDrawing(const QString& path, const shapes::TraceOptions& trace,
                                     const DecoderOptions& options) {
  shapes::TraceResult result;
  // The checks and the reasons of a decode, then those of a trace.
  const QFileInfo info(path);
  const auto format = formatForSuffix(info.suffix());
  // A missing or unknown file fails here, before any helper is started.
  if (!info.isFile() || !format) {
    result.error = failureReason(!info.isFile() ? Failure::Missing : Failure::UnknownType);
    return result;
  }
  DecoderOptions both = options;
  // One run both decodes and traces, so its wall-clock and CPU limits are doubled: for example,
  // 10000 ms becomes 20000 ms. The memory limit is not doubled.
  both.timeoutMs *= 2;
  both.cpuSeconds *= 2;
  const QString type = typeName(*format);
  // Arguments in order: "trace-file", the format token, the three trace arguments, then the
  // absolute path. With empty input the helper's stdin is the null device.
  return traceFromHelper(
      QStringList{QStringLiteral("trace-file"), QString::fromLatin1(formatToken(*format))} +
          traceArguments(trace) + QStringList{info.absoluteFilePath()},
      {}, both, [&type](Failure failure, const HelperRun& run) {
        if (std::optional<QString> stopped = traceStopped(failure)) return *stopped;
        if (failure == Failure::Refused) return run.words();
        // What the decoding said of the file, as a decode reports it.
        FailureFacts facts = run.facts();
        facts.type = type;
        // Decode failures carry the picture type, so a damaged PNG says which format it failed as.
        return failureReason(failure, facts);
      });
}

shapes::TextDrawing outlineTextDrawing(const QString& text, const QString& family,
                                       const DecoderOptions& options) {
  shapes::TextDrawing result;
  // The family is passed as an argument, and the text goes to the helper's stdin as UTF-8.
  std::optional<QByteArray> answer = answerFromHelper(
      {QStringLiteral("text"), family}, text.toUtf8(), kMaxDrawingReplySize, options, result.error,
      [&family](Failure failure, const HelperRun& run) {
        // The layout's own words, as the editor shows them.
        if (failure == Failure::Refused) return run.words();
        if (failure == Failure::Cancelled) return QStringLiteral("Построение текста прервано");
        // Running out of time, output or memory all get one "too complex" sentence that names the
        // font.
        if (failure == Failure::TimedOut || failure == Failure::OutputTooLarge ||
            failure == Failure::NoMemory)
          return QStringLiteral("Текст шрифтом «%1» слишком сложный: программа разбора с ним не справилась")
              .arg(family);
        return QStringLiteral("Не могу написать текст шрифтом «%1»: %2")
            .arg(family, failureReason(failure, run.facts()));
      });
  if (!answer) return result;
  // Output the text reply cannot decode is reported as BadReply, with the font named.
  std::optional<TextReply> reply = decodeTextReply(*answer);
  if (!reply) {
    result.error = QStringLiteral("Не могу написать текст шрифтом «%1»: %2")
                       .arg(family, failureReason(Failure::BadReply));
    return result;
  }
  result.ok = true;
  result.drawing = std::move(reply->drawing);
  result.capHeight = reply->capHeight;
  result.missing = std::move(reply->missing);
  return result;
}

// The QProcess is held through unique_ptr so that cancel can hand a slow-dying process off and put
// a fresh one in its place.
HelperRun::HelperRun(DecoderOptions options, QObject* parent)
    : QObject(parent), mOptions(std::move(options)), mProcess(std::make_unique<QProcess>()) {
  mDeadline.setSingleShot(true);
  // The deadline fires once. It marks the run as timed out and kills the helper, and helperEnded
  // then reports TimedOut.
  connect(&mDeadline, &QTimer::timeout, this, [this] {
    mTimedOut = true;
    stopHelper();
  });
  connect(mProcess.get(), &QProcess::started, this, [this] {
    // A helper that ends before reading all of it only loses what it did
    // not want; the answer tells the rest.
    if (!mInput.isEmpty()) mProcess->write(std::exchange(mInput, {}));
    // The write channel is closed even with no input, so a helper reading stdin sees end of file.
    mProcess->closeWriteChannel();
  });
  connect(mProcess.get(), &QProcess::readyReadStandardOutput, this, &HelperRun::readOutput);
  connect(mProcess.get(), &QProcess::readyReadStandardError, this, &HelperRun::readErrors);
  connect(mProcess.get(), &QProcess::finished, this, &HelperRun::helperEnded);
  connect(mProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Only a failure to start is handled here; a helper that did start ends through finished and
    // helperEnded.
    if (error == QProcess::FailedToStart) finish(Failure::HelperMissing);
  });
}

// Destroying a run kills a helper that is still running and silences its signals.
HelperRun::~HelperRun() { cancel(); }

void HelperRun::start(const QStringList& arguments, const QByteArray& input, qint64 mostOutput) {
  // Each object runs once: start does nothing once the run has finished, been cancelled, or
  // started a process.
  if (mFinished || mCancelled || mProcess->state() != QProcess::NotRunning) return;
  const QString program = findDecoderProgram(mOptions);
  if (program.isEmpty()) return refuseToStart(Failure::HelperMissing);
  // QProcess may report a program that will not run from inside start().
  mStarting = true;
  mInput = input;
  mMostOutput = mostOutput;
  mProcess->setProgram(program);
  mProcess->setArguments(arguments);
  // With no input, stdin comes from the null device instead of an open pipe.
  if (input.isEmpty()) mProcess->setStandardInputFile(QProcess::nullDevice());
  platform::limitChild(*mProcess, {mOptions.memoryBytes, mOptions.cpuSeconds, mOptions.timeoutMs});
  // The deadline starts before the process does, so it counts the startup time as well.
  mDeadline.start(mOptions.timeoutMs);
  mProcess->start();
  mStarting = false;
}

// Ends the run with a failure without starting anything. mStarting makes finished arrive queued,
// as it would from start.
void HelperRun::refuseToStart(Failure failure) {
  if (mFinished || mCancelled || mProcess->state() != QProcess::NotRunning) return;
  mStarting = true;
  finish(failure);
  mStarting = false;
}

void HelperRun::cancel() {
  mCancelled = true;
  mDeadline.stop();
  // Disconnecting first means no output, error or end from this process reaches the run any more.
  mProcess->disconnect(this);
  if (mProcess->state() != QProcess::NotRunning) {
    // A killed helper ends at once, and the short wait reaps it here. One
    // that takes longer (a file system that does not answer) must not hold
    // the window: its QProcess is left to delete itself once it has ended.
    mProcess->kill();
    // When the killed process has not ended within kReapWaitMs, it is released and deletes itself
    // once it finishes, and a fresh QProcess takes its place.
    if (!mProcess->waitForFinished(kReapWaitMs)) {
      QProcess* ending = mProcess.release();
      connect(ending, &QProcess::finished, ending, &QObject::deleteLater);
      mProcess = std::make_unique<QProcess>();
    }
  }
}

void HelperRun::readOutput() {
  // Once over the limit, further output is read only to drain the pipe, and then thrown away.
  if (mOutputTooLarge) {
    mProcess->readAllStandardOutput();
    return;
  }
  mOutput += mProcess->readAllStandardOutput();
  // The limit is exceeded as soon as the total passes mMostOutput: with a limit of 1000, a read
  // that brings the total to 1001 stops the helper.
  if (mOutput.size() > mMostOutput) {
    mOutputTooLarge = true;
    mOutput.clear();
    stopHelper();
  }
}

void HelperRun::readErrors() {
  mErrors += mProcess->readAllStandardError();
  // Only the last kMaxHelperErrors bytes are kept, because the reason line comes last.
  if (mErrors.size() > kMaxHelperErrors) mErrors = mErrors.right(kMaxHelperErrors);
}

void HelperRun::stopHelper() {
  if (mProcess->state() != QProcess::NotRunning) mProcess->kill();
}

void HelperRun::helperEnded() {
  // Output or errors still in the pipes are read before the end is judged.
  mDeadline.stop();
  readOutput();
  readErrors();
  // The flags are checked before the exit status, because a helper this run killed ends as a crash
  // exit and would otherwise be taken for one.
  if (mOutputTooLarge) return finish(Failure::OutputTooLarge);
  if (mTimedOut) return finish(Failure::TimedOut);
  const int code = mProcess->exitCode();
  if (mProcess->exitStatus() == QProcess::CrashExit) {
    // childEnd decides whether a crash exit was a real crash. Any other crash exit is reported as
    // TimedOut.
    if (platform::childEnd(code) == platform::ChildEnd::Crashed)
      return finish(Failure::HelperCrashed, {{}, code, {}});
    return finish(Failure::TimedOut);
  }
  if (code != 0) {
    // A non-zero exit is explained by the failure line in the stderr tail. When no line is
    // recognised, only the exit code is reported.
    const HelperFailure said = parseFailureLine(mErrors);
    if (said.failure == Failure::None) return finish(Failure::HelperFailed, {{}, code, {}});
    // The helper's own words are kept for reasonOf, which uses them when the failure is Refused.
    mWords = said.words;
    return finish(said.failure, {said.size, 0, {}});
  }
  finish(Failure::None);
}

void HelperRun::finish(Failure failure, FailureFacts facts) {
  // Only the first call counts: a later end, kill or deadline cannot change the outcome.
  if (mFinished) return;
  mFinished = true;
  mDeadline.stop();
  mFailure = failure;
  mFacts = std::move(facts);
  // On failure the output is cleared, so takeOutput never returns a partial answer.
  if (failure != Failure::None) mOutput.clear();
  // A run that ends inside start() reports from the event loop, as any other.
  if (mStarting)
    QMetaObject::invokeMethod(
        this,
        [this] {
          // A run cancelled before the queued call runs emits nothing.
          if (!mCancelled) emit finished();
        },
        Qt::QueuedConnection);
  else
    emit finished();
}

// The dialog filter lists the same formats as the UnknownType sentence: BMP, ICO, EMF, WMF, JPEG
// and PNG.
QString pictureDialogFilter() {
  return QStringLiteral(
      "Все картинки (*.bmp *.ico *.emf *.wmf *.jpg *.jpeg *.png);;"
      "Точечный рисунок (*.bmp);;Значок (*.ico);;Расширенный метафайл (*.emf);;"
      "Метафайл (*.wmf);;JPEG (*.jpg *.jpeg);;PNG (*.png)");
}

}  // namespace laserpic::decoder
