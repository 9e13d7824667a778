// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli upload, program, mode and ports: the device windows' work for
// scripts. The bytes, line settings and waits are the windows' own, through
// link::sendToDevice.
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "commands.h"
#include "link/device_link.h"
#include "link/device_name.h"
#include "link/frames.h"
#include "link/port_list.h"
#include "link/serial_port.h"
#include "model/picture_file.h"
#include "model/still_beam.h"
#include "platform/serial_line.h"
#include "shapes/figure_files.h"

namespace laserpic::cli {
namespace {

// A progress line on a terminal: the bytes on the line and the seconds left.
class ProgressLine {
 public:
  ProgressLine(qint64 total, link::StopBits stopBits)
      : mTotal(total),
        mBitsPerByte(stopBits == link::StopBits::One ? 10 : 11),
        mShown(isatty(STDERR_FILENO)) {}
  ~ProgressLine() { finish(); }

  // Ends the line, so that what is printed next starts on a line of its own.
  void finish() {
    if (mShown && mDrawn) std::fputc('\n', stderr);
    mDrawn = false;
  }

  void update(qint64 sent) {
    if (!mShown) return;
    const qint64 left = std::max<qint64>(0, mTotal - sent);
    const double seconds = double(left) * mBitsPerByte / link::kBaudRate;
    std::fprintf(stderr, "\rпередано %lld из %lld байт, осталось %.1f с   ", static_cast<long long>(sent),
                 static_cast<long long>(mTotal), seconds);
    std::fflush(stderr);
    mDrawn = true;
  }

 private:
  qint64 mTotal;
  int mBitsPerByte;
  bool mShown;
  bool mDrawn = false;
};

// Sends the frames; 0 only when every byte went out.
int send(const QString& portArgument, link::StopBits stopBits, std::span<const QByteArray> frames,
         const std::function<void(const link::SendResult&)>& report = {}) {
  qint64 total = 0;
  for (const QByteArray& f : frames) total += f.size();
  ProgressLine progress(total, stopBits);
  link::SendRequest request;
  request.systemName = link::portFromArgument(portArgument);
  request.stopBits = stopBits;
  request.frames = frames;
  request.progress = [&](qint64 sent) { progress.update(sent); };
  // Ctrl+C, a kill or a closed terminal must not leave the port locked.
  platform::releaseDevicesOnSignals();
  const std::unique_ptr<link::DevicePort> port = link::makeDevicePort();
  const link::SendResult result = link::sendToDevice(*port, request);
  // The line is closed: a reader of the log that went away must not turn a
  // transfer the device got into a death by SIGPIPE.
  platform::keepRunningOnBrokenPipe();
  if (result.failed == link::SendResult::Failed::Nothing ||
      result.failed == link::SendResult::Failed::Transfer)
    progress.update(result.bytesSent);
  progress.finish();
  if (report) report(result);
  if (result.ok()) return kExitOk;
  // The windows' message naming the port: a port that did not open keeps its
  // second line (its path and why), a failed transfer is one line.
  QString why = link::failureText(result);
  if (result.failed != link::SendResult::Failed::Open) why.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return fail(QStringLiteral("%1: %2").arg(request.systemName, why));
}

bool needsPort(const Command& self, const ParsedArgs& parsed, int* status) {
  if (!parsed.error.isEmpty()) {
    *status = usageError(self, parsed.error);
    return false;
  }
  if (!parsed.has(QStringLiteral("--port")) || parsed.value(QStringLiteral("--port")).trimmed().isEmpty()) {
    *status = usageError(self, QStringLiteral("нужен порт: --port com1, --port com2 или путь к устройству"));
    return false;
  }
  return true;
}

int runUpload(const QStringList& args) {
  const Command self = uploadCommand();
  const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--port"), QStringLiteral("--name")},
                                      {QStringLiteral("--no-invert-x"), QStringLiteral("--no-invert-y"),
                                       QStringLiteral("--allow-still-beam")});
  int status = kExitUsage;
  if (!needsPort(self, parsed, &status)) return status;
  if (parsed.positional.size() != 1) return usageError(self, QStringLiteral("нужен один файл картинки"));
  const QString& path = parsed.positional[0];
  if (const QString wrong = figureInputError(path); !wrong.isEmpty()) return usageError(self, wrong);
  // The upload window offers the picture file's name without its extension,
  // cut to what the device stores; a name the user chose must fit whole.
  const bool chosen = parsed.has(QStringLiteral("--name"));
  const link::DeviceName name =
      link::deviceName(chosen ? parsed.value(QStringLiteral("--name")) : model::pictureNameFromPath(path));
  if (QString why = link::deviceNameRefusal(name, chosen); !why.isEmpty()) {
    if (!chosen) why += QStringLiteral(" Задайте имя параметром --name.");
    return usageError(self, why);
  }
  const QString sentName = link::nameAsSent(name);

  const shapes::ImportedFigure figure = readFigure(path);
  if (!figure.ok) return fail(figure.error);
  if (!figure.warning.isEmpty()) warn(figure.warning);
  // The window asks; a script cannot answer, so it must say so beforehand.
  if (model::measureBeam(figure.x, figure.y).still && !parsed.has(QStringLiteral("--allow-still-beam")))
    return fail(model::stillBeamQuestion() + QStringLiteral(" Если да, добавьте --allow-still-beam."));
  const link::UploadFrames upload = link::buildUpload(
      figure.x, figure.y, sentName, !parsed.has("--no-invert-x"), !parsed.has("--no-invert-y"));
  // Out before the transfer, so that a script sees it even if the upload is
  // interrupted.
  platform::withoutBrokenPipe([&] {
    say(QStringLiteral("имя в устройстве: %1").arg(sentName));
    std::fflush(stdout);
  });
  return send(
      parsed.value(QStringLiteral("--port")), link::StopBits::One, upload.frames,
      [&](const link::SendResult& result) {
        if (result.failed != link::SendResult::Failed::Transfer && !result.ok()) return;
        // The log the upload window shows, from the bytes that went out.
        for (const QString& line : link::uploadLog(upload, sentName, result.framesBegun, result.bytesSent))
          say(line);
      });
}

int runProgram(const QStringList& args) {
  const Command self = programCommand();
  const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--port")});
  int status = kExitUsage;
  if (!needsPort(self, parsed, &status)) return status;
  bool number = false;
  const int n = parsed.positional.size() == 1 ? parsed.positional[0].toInt(&number) : 0;
  if (!number || n < link::kFirstProgram || n > link::kLastProgram)
    return usageError(
        self,
        QStringLiteral("номер программы - от %1 до %2").arg(link::kFirstProgram).arg(link::kLastProgram));
  const QByteArray frame = link::commandFrame(static_cast<std::uint8_t>(n), link::kCommandParameter);
  return send(parsed.value(QStringLiteral("--port")), link::StopBits::Two, {&frame, 1});
}

int runMode(const QStringList& args) {
  const Command self = modeCommand();
  const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--port")});
  int status = kExitUsage;
  if (!needsPort(self, parsed, &status)) return status;
  const QString mode = parsed.positional.size() == 1 ? parsed.positional[0] : QString();
  std::uint8_t code = 0;
  if (mode == QLatin1String("hand"))
    code = link::kModeManual;
  else if (mode == QLatin1String("auto"))
    code = link::kModeAutoCycle;
  else if (mode == QLatin1String("sound"))
    code = link::kModeBySound;
  else
    return usageError(self, QStringLiteral("режим - hand, auto или sound"));
  const QByteArray frame = link::commandFrame(code, link::kCommandParameter);
  return send(parsed.value(QStringLiteral("--port")), link::StopBits::Two, {&frame, 1});
}

int runPorts(const QStringList& args) {
  const Command self = portsCommand();
  const ParsedArgs parsed = parseArgs(args, {});
  if (!parsed.error.isEmpty()) return usageError(self, parsed.error);
  if (!parsed.positional.isEmpty()) return usageError(self, QStringLiteral("аргументы не нужны"));
  for (const link::PortEntry& p : link::listPorts()) say(p.systemName + QLatin1Char('\t') + p.label());
  return kExitOk;
}

}  // namespace

Command uploadCommand() {
  return {"upload",
          "PICTURE --port DEVICE [--name NAME] [--no-invert-x] [--no-invert-y] [--allow-still-beam]",
          "загружает картинку в устройство, как окно загрузки", runUpload,
          "PICTURE: .fgr, .ild (первый кадр, как есть) или .svg (вписанный в поле).\n"
          "DEVICE: com1, com2 (как в окнах: /dev/ttyS0, /dev/ttyS1 или LASERPIC_COM1/2)\n"
          "или путь к устройству, например /dev/ttyUSB0.\n"
          "NAME: имя картинки в устройстве, до 8 латинских символов; русские буквы\n"
          "передаются латиницей (ЛучЦентр - LuchCentr). --name, который и после\n"
          "этого длиннее 8 знаков, и знаки, которых устройство не примет, - код 2,\n"
          "и ничего не передаётся. По умолчанию - имя файла без расширения,\n"
          "сокращённое до 8 знаков. Имя, как оно уйдёт, печатается первой строкой.\n"
          "Координаты инвертируются, как при отмеченных \"инверсия X\"\n"
          "и \"инверсия Y\", если не сказано --no-invert-x/-y.\n"
          "Картинку с путём короче 40 единиц или размером меньше 8 x 8 (луч почти\n"
          "неподвижен, это опасно для глаз) передаёт только с --allow-still-beam;\n"
          "без него - код 1.\n"
          "Печатает журнал передачи; код 0 - только когда ушли все 533 байта.\n"};
}

Command programCommand() {
  return {"program", "N --port DEVICE", "включает записанную в устройстве программу N (1..8)", runProgram,
          "DEVICE: com1, com2 или путь к устройству.\n"};
}

Command modeCommand() {
  return {"mode", "hand|auto|sound --port DEVICE",
          "переключает режим работы устройства: ручной, автоматический перебор, от звука", runMode,
          "DEVICE: com1, com2 или путь к устройству.\n"};
}

Command portsCommand() {
  return {"ports", "", "перечисляет найденные последовательные порты, по одному в строке", runPorts,
          "Каждая строка: путь к устройству, табуляция, имя и описание порта.\n"};
}

}  // namespace laserpic::cli
