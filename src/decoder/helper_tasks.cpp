// SPDX-License-Identifier: GPL-3.0-or-later
#include "helper_tasks.h"

#include <QFileInfo>

#include "decoder/failure_words.h"

namespace laserpic::decoder {

namespace {

// Runs one task in the given run and waits for its answer.
std::optional<QByteArray> answerOf(HelperRun& run, const QStringList& arguments, const QByteArray& input,
                                   qint64 mostOutput, QString& error, const HelperWords& wordsFor) {
  // start can end the run at once, for example when no program is found. The run is then already
  // finished, and waitFor returns without entering its loop.
  run.start(arguments, input, mostOutput);
  // False means the loop ended before the run finished, as when the application quits. waitFor has
  // already cancelled the run, so this is worded as a cancel.
  if (!waitFor(run)) {
    error = wordsFor(Failure::Cancelled, run);
    return std::nullopt;
  }
  // None is left only by an exit code of 0 with output within mostOutput.
  if (run.failure() != Failure::None) {
    error = wordsFor(run.failure(), run);
    return std::nullopt;
  }
  return run.takeOutput();
}

}  // namespace

std::optional<QByteArray> answerFromHelper(const QStringList& arguments, const QByteArray& input,
                                           qint64 mostOutput, const DecoderOptions& options, QString& error,
                                           const HelperWords& wordsFor) {
  // The run lives on this stack frame; its destructor cancels, which kills a helper that is still
  // running.
  HelperRun run(options);
  return answerOf(run, arguments, input, mostOutput, error, wordsFor);
}

std::optional<DrawingReply> drawingFromHelper(const QStringList& arguments, const QByteArray& input,
                                              const DecoderOptions& options, QString& error,
                                              const HelperWords& wordsFor) {
  HelperRun run(options);
  // More output than kMaxDrawingReplySize ends the run as OutputTooLarge.
  const std::optional<QByteArray> answer =
      answerOf(run, arguments, input, kMaxDrawingReplySize, error, wordsFor);
  if (!answer) return std::nullopt;
  std::optional<DrawingReply> reply = decodeDrawingReply(*answer);
  // A run that succeeded but whose bytes do not decode is worded by the same wordsFor, as
  // BadReply.
  if (!reply) error = wordsFor(Failure::BadReply, run);
  return reply;
}

QStringList traceArguments(const shapes::TraceOptions& trace) {
  const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  // The order matches the helper's THRESHOLD INVERT DARK-GROUND. A threshold of -1 asks the helper
  // to choose one from the picture. Flags go as "1" or "0", the only words its check accepts.
  return {QString::number(trace.threshold), flag(trace.invert), flag(trace.invertDarkGround)};
}

shapes::TraceResult traceFromHelper(const QStringList& arguments, const QByteArray& input,
                                    const DecoderOptions& options, const HelperWords& wordsFor) {
  shapes::TraceResult result;
  std::optional<DrawingReply> reply = drawingFromHelper(arguments, input, options, result.error, wordsFor);
  if (!reply) return result;
  result.ok = true;
  result.drawing = std::move(reply->drawing);
  // The threshold the trace used, including the one it chose when asked with -1.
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
  // svgFailure keeps these errors as lower-case reasons rather than sentences.
  std::optional<DrawingReply> reply = drawingFromHelper(task, document, options, result.error, svgFailure);
  if (!reply) return result;
  result.ok = true;
  result.drawing = std::move(reply->drawing);
  return result;
}

shapes::TraceResult traceFileDrawing(const QString& path, const shapes::TraceOptions& trace,
                                     const DecoderOptions& options) {
  shapes::TraceResult result;
  // The checks and the reasons of a decode, then those of a trace.
  const QFileInfo info(path);
  const auto format = formatForSuffix(info.suffix());
  if (!info.isFile() || !format) {
    // The file's existence is checked before its type, so a missing file with an unknown suffix is
    // reported as missing.
    result.error = asSentence(failureReason(!info.isFile() ? Failure::Missing : Failure::UnknownType));
    return result;
  }
  DecoderOptions both = options;
  // One run both decodes and traces, so the deadline and the CPU limit double; 10000 ms becomes
  // 20000.
  both.timeoutMs *= 2;
  both.cpuSeconds *= 2;
  const QString type = typeName(*format);
  // Argument order matches main's trace-file form, seven words with the program name. No input is
  // sent, so start gives the helper the null device as standard input.
  return traceFromHelper(
      QStringList{QStringLiteral("trace-file"), QString::fromLatin1(formatToken(*format))} +
          traceArguments(trace) + QStringList{info.absoluteFilePath()},
      {}, both, [&type](Failure failure, const HelperRun& run) { return traceFailure(failure, run, type); });
}

shapes::TextDrawing outlineTextDrawing(const QString& text, const QString& family,
                                       const DecoderOptions& options) {
  shapes::TextDrawing result;
  std::optional<QByteArray> answer = answerFromHelper(
      {QStringLiteral("text"), family}, text.toUtf8(), kMaxDrawingReplySize, options, result.error,
      [&family](Failure failure, const HelperRun& run) { return textFailure(family, failure, run); });
  if (!answer) return result;
  // The answer is decoded here rather than in drawingFromHelper, so a bad reply is worded by
  // textBadReply.
  std::optional<TextReply> reply = decodeTextReply(*answer);
  if (!reply) {
    result.error = textBadReply(family);
    return result;
  }
  result.ok = true;
  result.drawing = std::move(reply->drawing);
  result.capHeight = reply->capHeight;
  result.missing = std::move(reply->missing);
  return result;
}
}  // namespace laserpic::decoder
