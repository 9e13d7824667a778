// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli: the editor's conversions and device commands for scripts.
// It opens no window and links no Qt GUI library: loading that library and
// the thirty it pulls in would cost most commands more than their work.
// Outline fonts, the one thing a command needs it for, are laid out by the
// decoder helper.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#include "cli.h"
#include "decoder/decoder_client.h"
#include "link/system_ports.h"
#include "shapes/text.h"

namespace {

using laserpic::cli::Command;
using laserpic::cli::commands;

void printHelp() {
  std::printf("Использование: laserpic-cli КОМАНДА [АРГУМЕНТЫ]\n\n");
  for (const Command& c : commands())
    std::printf("  laserpic-cli %s %s\n      %s\n", c.name, c.synopsis, c.summary);
  std::printf(
      "\n  laserpic-cli --help | --version\n"
      "  laserpic-cli КОМАНДА --help\n\n"
      "Код выхода: 0, когда всё сделано; 1, когда сделать не удалось (одна строка\n"
      "в stderr); 2, когда неверна сама командная строка.\n");
}

// Qt's own notes (about the runtime folder, fonts...) are not for the user of
// a command-line tool.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) std::fprintf(stderr, "laserpic-cli: %s\n", text.toUtf8().constData());
}

int dispatch();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("LASERPIC_CLI_DEBUG")) qInstallMessageHandler(quiet);
  QCoreApplication app(argc, argv);
  laserpic::link::useSystemPortsInProcess();
  laserpic::shapes::setOutlineTextLayout([](const QString& text, const QString& family) {
    return laserpic::decoder::outlineTextDrawing(text, family);
  });
  const int status = dispatch();
  // Every file is written and closed by now (QSaveFile commits before a
  // command returns) and the serial line is closed: leave without tearing
  // the application down, which only costs time.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

namespace {

int dispatch() {
  // Qt's own reasons (an XML error, say) in Russian, like our messages.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&qtTexts);
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty()) {
    printHelp();
    return laserpic::cli::kExitUsage;
  }
  const QString first = args.takeFirst();
  if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
    printHelp();
    return laserpic::cli::kExitOk;
  }
  if (first == QLatin1String("--version")) {
    std::printf("laserpic-cli %s\n", LASERPIC_VERSION);
    return laserpic::cli::kExitOk;
  }
  for (const Command& c : commands()) {
    if (first != QLatin1String(c.name)) continue;
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
      std::printf("Использование: laserpic-cli %s %s\n%s\n", c.name, c.synopsis, c.summary);
      if (c.details != nullptr) std::printf("\n%s", c.details);
      return laserpic::cli::kExitOk;
    }
    return c.run(args);
  }
  std::fprintf(stderr, "laserpic-cli: неизвестная команда %s (см. laserpic-cli --help)\n",
               first.toUtf8().constData());
  return laserpic::cli::kExitUsage;
}

}  // namespace
