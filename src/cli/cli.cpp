// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <cstdio>

#include <sys/stat.h>

#include "decoder/decoder_client.h"
#include "shapes/figure_files.h"

namespace laserpic::cli {

// The options arrive as a copy, so the SVG reader set here replaces any readSvg the caller gave
// without changing the caller's own options.
shapes::ImportedFigure readFigure(const QString& path, shapes::ImportOptions options) {
  options.readSvg = [](const QByteArray& document) { return decoder::svgDrawing(document); };
  return shapes::importFigure(path, options);
}

// Returns kExitFailure so that a subcommand can end with `return fail(...)`; the message is UTF-8
// after the "laserpic-cli: " prefix.
int fail(const QString& message) {
  std::fprintf(stderr, "laserpic-cli: %s\n", message.toUtf8().constData());
  return kExitFailure;
}

// Prints two lines, the message and then the usage line built from the command's name and
// synopsis; returns kExitUsage (2), which scripts tell apart from a failed job (1).
int usageError(const Command& command, const QString& message) {
  std::fprintf(stderr, "laserpic-cli %s: %s\nИспользование: laserpic-cli %s %s\n", command.name,
               message.toUtf8().constData(), command.name, command.synopsis);
  return kExitUsage;
}

QString figureOutputError(const QString& path) {
  const shapes::FigureFileType type = shapes::figureFileType(path);
  // Only .fgr (Picture) and .ild files can be written; .svg and unknown extensions get the
  // message.
  if (type == shapes::FigureFileType::Picture || type == shapes::FigureFileType::Ilda) return {};
  return QStringLiteral("%1: записываются только .fgr и .ild").arg(path);
}

QString figureInputError(const QString& path) {
  // Any type the extension names can be read, so only Unknown is refused.
  if (shapes::figureFileType(path) != shapes::FigureFileType::Unknown) return {};
  return QStringLiteral("%1: читаются только .fgr, .ild и .svg").arg(path);
}

void warn(const QString& message) {
  std::fprintf(stderr, "laserpic-cli: предупреждение: %s\n", message.toUtf8().constData());
}

void say(const QString& line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
}

// Scans once, left to right, and stops at the first error, keeping what was parsed so far.
// Example: with "--frame" valued, "--frame=2" splits at '=' into name "--frame" and value "2",
// while "--frame 2" takes the next argument as the value. A bare "--" and anything not starting
// with "--" (such as "-h") stay positional, and "--" does not end option parsing.
ParsedArgs parseArgs(const QStringList& args, const QStringList& valued, const QStringList& flags,
                     const QStringList& repeatable) {
  ParsedArgs parsed;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--")) {
      parsed.positional << a;
      continue;
    }
    const qsizetype eq = a.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? a : a.left(eq);
    QString value;
    if (valued.contains(name)) {
      if (eq >= 0) {
        value = a.mid(eq + 1);
      } else if (i + 1 < args.size()) {
        // The next argument becomes the value even if it starts with "--".
        value = args[++i];
      } else {
        parsed.error = QStringLiteral("у параметра %1 нет значения").arg(name);
        return parsed;
      }
    } else if (!flags.contains(name) || eq >= 0) {
      parsed.error = QStringLiteral("неизвестный параметр %1").arg(a);
      return parsed;
    }
    // Which of two values was meant cannot be guessed; the last one winning
    // silently has dropped options before.
    if (parsed.has(name) && !repeatable.contains(name)) {
      parsed.error = QStringLiteral("параметр %1 задан дважды").arg(name);
      return parsed;
    }
    // A flag stores one empty string, so has() is true and value() is empty.
    parsed.options[name] << value;
  }
  return parsed;
}

namespace {

// The same file: one device and inode after following links, or, for paths
// that do not exist (yet), the same absolute path.
bool sameFile(const QString& a, const QString& b) {
  // stat follows symbolic links, so a link and its target share device and inode.
  struct stat sa {
  }, sb{};
  const bool aExists = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
  const bool bExists = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
  if (aExists && bExists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // Exactly one of the two exists, so they cannot be the same file.
  if (aExists || bExists) return false;
  // Neither exists: the cleaned absolute paths are compared, so "out/../a.fgr" and "a.fgr" match.
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

}  // namespace

QString outputOverInputError(const QString& output, const QStringList& inputs) {
  // The first input found to be the same file is the one named in the message.
  for (const QString& input : inputs)
    if (sameFile(output, input))
      return QStringLiteral(
                 "%1: это тот же файл, что и входной %2; запись поверх входного файла не допускается")
          .arg(QDir::toNativeSeparators(output), QDir::toNativeSeparators(input));
  return {};
}

std::optional<double> numberArg(const QString& text) {
  bool ok = false;
  // Surrounding spaces are ignored; text that does not parse fails, and so do infinite and NaN
  // results even when they parse.
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<QPointF> pointArg(const QString& text) {
  // There must be exactly one comma: "1,2,3" is refused, while "1, 2" gives (1, 2) because
  // numberArg trims each part.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 2) return std::nullopt;
  const std::optional<double> x = numberArg(parts[0]), y = numberArg(parts[1]);
  if (!x || !y) return std::nullopt;
  return QPointF(*x, *y);
}

}  // namespace laserpic::cli
