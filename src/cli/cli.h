// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

#include "shapes/figure_files.h"

namespace laserpic::cli {

// Exit statuses that scripts rely on.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the work could not be done; one line on stderr
inline constexpr int kExitUsage = 2;    // the command line itself is wrong

// One subcommand: `laserpic-cli NAME ARGS...`.
struct Command {
  const char* name;
  const char* synopsis;  // the arguments, as the usage line shows them
  const char* summary;   // one line for --help
  int (*run)(const QStringList& args);
  const char* details = nullptr;  // more lines for `laserpic-cli NAME --help`
};

// Every subcommand, in the order --help lists them.
const QList<Command>& commands();

// Report helpers: one line on stderr (in Russian, like the editor), and the
// exit status to return.
int fail(const QString& message);
int usageError(const Command& command, const QString& message);

// Empty when a figure can be written to `path` (.fgr or .ild, by its
// extension); otherwise the usage error to report.
QString figureOutputError(const QString& path);
// The usage message for a file that no subcommand reads as a figure; empty
// for .fgr, .ild and .svg.
QString figureInputError(const QString& path);

// Reads a figure file as every subcommand does: SVG documents are read in
// the decoder helper, as the editor reads them.
shapes::ImportedFigure readFigure(const QString& path, shapes::ImportOptions options = {});

// One line on stderr about a result that was made all the same.
void warn(const QString& message);

// Prints a line on stdout.
void say(const QString& line);

// Splits ARGS into positional arguments and options. `valued` names the
// options that take a value (`--frame 2` or `--frame=2`); `flags` those that
// do not. Anything else starting with "--" is an error, and so is an option
// given twice, unless `repeatable` names it (its help must say how repeats
// add up).
struct ParsedArgs {
  QStringList positional;
  QHash<QString, QStringList> options;  // every value in order; flags hold one empty value
  QString error;                        // set when the line cannot be understood
  bool has(const QString& option) const { return options.contains(option); }
  QString value(const QString& option) const { return options.value(option).value(0); }
  QStringList values(const QString& option) const { return options.value(option); }
};
ParsedArgs parseArgs(const QStringList& args, const QStringList& valued, const QStringList& flags = {},
                     const QStringList& repeatable = {});

// The usage message for an output that is one of the inputs (the same path,
// or the same file through a link); empty when it is none of them. Writing
// it would destroy an input before, or while, it is read.
QString outputOverInputError(const QString& output, const QStringList& inputs);

// An option's value as a finite number, or nothing.
std::optional<double> numberArg(const QString& text);

// An option's value "X,Y" as two finite numbers, or nothing.
std::optional<QPointF> pointArg(const QString& text);

}  // namespace laserpic::cli
