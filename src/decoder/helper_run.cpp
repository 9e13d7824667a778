// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder_client.h"

// Finding the helper and one run of it: the process, its limits, its
// deadline and the reading of its answer.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/child_limits.h"

namespace laserpic::decoder {
namespace {

// Only the tail of the helper's standard error matters: its reason comes last.
constexpr qsizetype kMaxHelperErrors = 4096;
// How long cancelling waits for a killed helper to end.
constexpr int kReapWaitMs = 50;

QString programFileName() {
#ifdef Q_OS_WIN
  return QString::fromLatin1(kDecoderName) + QStringLiteral(".exe");
#else
  return QString::fromLatin1(kDecoderName);
#endif
}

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

HelperRun::HelperRun(DecoderOptions options, QObject* parent)
    : QObject(parent), mOptions(std::move(options)), mProcess(std::make_unique<QProcess>()) {
  mDeadline.setSingleShot(true);
  connect(&mDeadline, &QTimer::timeout, this, [this] {
    mTimedOut = true;
    stopHelper();
  });
  connect(mProcess.get(), &QProcess::started, this, [this] {
    // A helper that ends before reading all of it only loses what it did
    // not want; the answer tells the rest.
    if (!mInput.isEmpty()) mProcess->write(std::exchange(mInput, {}));
    mProcess->closeWriteChannel();
  });
  connect(mProcess.get(), &QProcess::readyReadStandardOutput, this, &HelperRun::readOutput);
  connect(mProcess.get(), &QProcess::readyReadStandardError, this, &HelperRun::readErrors);
  connect(mProcess.get(), &QProcess::finished, this, &HelperRun::helperEnded);
  connect(mProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) finish(Failure::HelperMissing);
  });
}

HelperRun::~HelperRun() { cancel(); }

void HelperRun::start(const QStringList& arguments, const QByteArray& input, qint64 mostOutput) {
  if (mFinished || mCancelled || mProcess->state() != QProcess::NotRunning) return;
  const QString program = findDecoderProgram(mOptions);
  if (program.isEmpty()) return refuseToStart(Failure::HelperMissing);
  // QProcess may report a program that will not run from inside start().
  mStarting = true;
  mInput = input;
  mMostOutput = mostOutput;
  mProcess->setProgram(program);
  mProcess->setArguments(arguments);
  if (input.isEmpty()) mProcess->setStandardInputFile(QProcess::nullDevice());
  platform::limitChild(*mProcess, {mOptions.memoryBytes, mOptions.cpuSeconds, mOptions.timeoutMs});
  mDeadline.start(mOptions.timeoutMs);
  mProcess->start();
  mStarting = false;
}

void HelperRun::refuseToStart(Failure failure) {
  if (mFinished || mCancelled || mProcess->state() != QProcess::NotRunning) return;
  mStarting = true;
  finish(failure);
  mStarting = false;
}

void HelperRun::cancel() {
  mCancelled = true;
  mDeadline.stop();
  mProcess->disconnect(this);
  if (mProcess->state() != QProcess::NotRunning) {
    // A killed helper ends at once, and the short wait reaps it here. One
    // that takes longer (a file system that does not answer) must not hold
    // the window: its QProcess is left to delete itself once it has ended.
    mProcess->kill();
    if (!mProcess->waitForFinished(kReapWaitMs)) {
      QProcess* ending = mProcess.release();
      connect(ending, &QProcess::finished, ending, &QObject::deleteLater);
      mProcess = std::make_unique<QProcess>();
    }
  }
}

void HelperRun::readOutput() {
  if (mOutputTooLarge) {
    mProcess->readAllStandardOutput();
    return;
  }
  mOutput += mProcess->readAllStandardOutput();
  if (mOutput.size() > mMostOutput) {
    mOutputTooLarge = true;
    mOutput.clear();
    stopHelper();
  }
}

void HelperRun::readErrors() {
  mErrors += mProcess->readAllStandardError();
  if (mErrors.size() > kMaxHelperErrors) mErrors = mErrors.right(kMaxHelperErrors);
}

void HelperRun::stopHelper() {
  if (mProcess->state() != QProcess::NotRunning) mProcess->kill();
}

void HelperRun::helperEnded() {
  mDeadline.stop();
  readOutput();
  readErrors();
  if (mOutputTooLarge) return finish(Failure::OutputTooLarge);
  if (mTimedOut) return finish(Failure::TimedOut);
  const int code = mProcess->exitCode();
  if (mProcess->exitStatus() == QProcess::CrashExit) {
    if (platform::childEnd(code) == platform::ChildEnd::Crashed)
      return finish(Failure::HelperCrashed, {{}, code, {}});
    return finish(Failure::TimedOut);
  }
  if (code != 0) {
    const HelperFailure said = parseFailureLine(mErrors);
    if (said.failure == Failure::None) return finish(Failure::HelperFailed, {{}, code, {}});
    mWords = said.words;
    return finish(said.failure, {said.size, 0, {}});
  }
  finish(Failure::None);
}

void HelperRun::finish(Failure failure, FailureFacts facts) {
  if (mFinished) return;
  mFinished = true;
  mDeadline.stop();
  mFailure = failure;
  mFacts = std::move(facts);
  if (failure != Failure::None) mOutput.clear();
  // A run that ends inside start() reports from the event loop, as any other.
  if (mStarting)
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!mCancelled) emit finished();
        },
        Qt::QueuedConnection);
  else
    emit finished();
}

}  // namespace laserpic::decoder
