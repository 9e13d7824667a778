// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tasks of helper_tasks.cpp and decoder_raster.cpp share: the
// wait for a run of the helper and the running of one task in it.
#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "decoder/decoder_client.h"

namespace laserpic::decoder {

// Runs a job that reports with finished() and waits for it in a local event
// loop, which also ends when the application quits; the job is then
// cancelled and false returned.
template <typename Job>
bool waitFor(Job& job) {
  QEventLoop loop;
  QObject::connect(&job, &Job::finished, &loop, &QEventLoop::quit);
  if (!job.isFinished()) loop.exec();
  if (job.isFinished()) return true;
  job.cancel();
  return false;
}

// What the caller says of a failed run: the failure and the run.
using HelperWords = std::function<QString(Failure, const HelperRun&)>;
// Runs one task in the helper and returns its answer. On failure, `error`
// gets what `wordsFor` says of the failure and the run.
std::optional<QByteArray> answerFromHelper(const QStringList& arguments, const QByteArray& input,
                                           qint64 mostOutput, const DecoderOptions& options, QString& error,
                                           const HelperWords& wordsFor);
// The same for a task that answers with a drawing, the reply read.
std::optional<DrawingReply> drawingFromHelper(const QStringList& arguments, const QByteArray& input,
                                              const DecoderOptions& options, QString& error,
                                              const HelperWords& wordsFor);

// How to trace, as the helper's arguments: the threshold and the two
// inversions.
QStringList traceArguments(const shapes::TraceOptions& trace);
// Runs a trace in the helper: the drawing and what the trace chose, or the
// error that `wordsFor` words.
shapes::TraceResult traceFromHelper(const QStringList& arguments, const QByteArray& input,
                                    const DecoderOptions& options, const HelperWords& wordsFor);

}  // namespace laserpic::decoder
