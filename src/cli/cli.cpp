// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli.h"

#include <QHash>

#include <cmath>
#include <cstdio>

#include "decoder/decoder_client.h"
#include "shapes/figure_files.h"

namespace laserpic::cli {

shapes::ImportedFigure readFigure(const QString& path, shapes::ImportOptions options) {
  options.readSvg = [](const QByteArray& document) { return decoder::svgDrawing(document); };
  return shapes::importFigure(path, options);
}

int fail(const QString& message) {
  std::fprintf(stderr, "laserpic-cli: %s\n", message.toUtf8().constData());
  return kExitFailure;
}

int usageError(const Command& command, const QString& message) {
  std::fprintf(stderr, "laserpic-cli %s: %s\nИспользование: laserpic-cli %s %s\n", command.name,
               message.toUtf8().constData(), command.name, command.synopsis);
  return kExitUsage;
}

QString figureOutputError(const QString& path) {
  const shapes::FigureFileType type = shapes::figureFileType(path);
  if (type == shapes::FigureFileType::Picture || type == shapes::FigureFileType::Ilda) return {};
  return QStringLiteral("%1: записываются только .fgr и .ild").arg(path);
}

QString figureInputError(const QString& path) {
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

ParsedArgs parseArgs(const QStringList& args, const QStringList& valued, const QStringList& flags) {
  ParsedArgs parsed;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--")) {
      parsed.positional << a;
      continue;
    }
    const qsizetype eq = a.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? a : a.left(eq);
    if (valued.contains(name)) {
      if (eq >= 0) {
        parsed.options.insert(name, a.mid(eq + 1));
      } else if (i + 1 < args.size()) {
        parsed.options.insert(name, args[++i]);
      } else {
        parsed.error = QStringLiteral("у параметра %1 нет значения").arg(name);
        return parsed;
      }
    } else if (flags.contains(name) && eq < 0) {
      parsed.options.insert(name, QString());
    } else {
      parsed.error = QStringLiteral("неизвестный параметр %1").arg(a);
      return parsed;
    }
  }
  return parsed;
}

std::optional<double> numberArg(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<QPointF> pointArg(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 2) return std::nullopt;
  const std::optional<double> x = numberArg(parts[0]), y = numberArg(parts[1]);
  if (!x || !y) return std::nullopt;
  return QPointF(*x, *y);
}

}  // namespace laserpic::cli
