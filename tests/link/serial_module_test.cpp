// SPDX-License-Identifier: GPL-3.0-or-later
// The serial-port module as the editor uses it: loaded at the first open of
// a port, and a module that does not load fails the open with its reason
// and lists no port, without touching the device.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <array>

#include "link/device_link.h"
#include "link/frames.h"
#include "link/port_list.h"
#include "link/port_source.h"
#include "link/pty_pair.h"

using namespace laserpic;
using linktest::PtyPair;

namespace {

// Whether the serial-port library is in this process.
bool serialLibraryLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6SerialPort");
}

link::SendResult sendCommand(link::DevicePort& port, const QString& systemName, qint64* lastProgress) {
  static const std::array<QByteArray, 1> frames = {link::commandFrame(5, 1)};
  link::SendRequest request;
  request.systemName = systemName;
  request.stopBits = link::StopBits::Two;
  request.frames = frames;
  request.progress = [lastProgress](qint64 n) { *lastProgress = n; };
  return link::sendToDevice(port, request);
}

TEST(SerialModule, IsLoadedAtTheFirstOpenAndSendsThroughThePort) {
  ASSERT_FALSE(serialLibraryLoaded());  // the test program does not link it
  link::useSerialModule(QStringLiteral(LASERPIC_TEST_SERIAL_MODULE));
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const std::unique_ptr<link::DevicePort> port = link::makeDevicePort();
  EXPECT_FALSE(serialLibraryLoaded());  // making the port loads nothing yet

  qint64 lastProgress = -1;
  const link::SendResult r = sendCommand(*port, pty.slaveName(), &lastProgress);
  EXPECT_TRUE(r.ok()) << link::failureText(r).toStdString();
  EXPECT_TRUE(serialLibraryLoaded());
  EXPECT_EQ(pty.read(3), link::commandFrame(5, 1));
  EXPECT_EQ(lastProgress, 3);  // the module's progress reaches the caller
  EXPECT_FALSE(port->isOpen());

  // The module's own refusals come through unchanged.
  EXPECT_FALSE(port->open(QStringLiteral("/dev/laserpic-no-such-port")));
  EXPECT_EQ(port->openFailure().reason, link::OpenFailure::Reason::NoDevice);
}

TEST(SerialModule, ModuleThatDoesNotLoadFailsTheOpenWithItsReasonAndListsNoPort) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString notALibrary = dir.filePath(QStringLiteral("laserpic-serial.so"));
  {
    QFile f(notALibrary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library\n");
  }
  const QString missing = dir.filePath(QStringLiteral("elsewhere/laserpic-serial.so"));
  const QString stale = QStringLiteral(LASERPIC_TEST_STALE_SERIAL_MODULE);
  const QString headline =
      QStringLiteral("Не могу открыть порт\nМодуль последовательного порта не загружен: ");
  const struct {
    const char* label;
    QString path;
    QString reason;  // empty: the system's words, whatever they are, without the path again
  } cases[] = {
      {"missing", missing, QStringLiteral("файл не найден")},
      {"not a library", notALibrary, {}},
      {"from another build", stale, QStringLiteral("модуль от другой сборки программы")},
  };
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  for (const auto& c : cases) {
    link::useSerialModule(c.path);
    const std::unique_ptr<link::DevicePort> port = link::makeDevicePort();
    qint64 lastProgress = -1;
    const link::SendResult r = sendCommand(*port, pty.slaveName(), &lastProgress);
    EXPECT_EQ(r.failed, link::SendResult::Failed::Open) << c.label;
    EXPECT_EQ(r.openFailure.reason, link::OpenFailure::Reason::NoModule) << c.label;
    const QString text = link::failureText(r);
    if (c.reason.isEmpty()) {
      EXPECT_TRUE(text.startsWith(headline + c.path + QStringLiteral(": ")))
          << c.label << ": " << text.toStdString();
      EXPECT_GT(text.size(), headline.size() + c.path.size() + 2) << c.label;
      EXPECT_EQ(text.count(c.path), 1) << c.label << ": " << text.toStdString();
    } else {
      EXPECT_EQ(text, headline + c.path + QStringLiteral(": ") + c.reason) << c.label;
    }
    EXPECT_FALSE(port->isOpen()) << c.label;
    EXPECT_EQ(lastProgress, -1) << c.label;
    EXPECT_TRUE(link::listPorts().isEmpty()) << c.label;
    EXPECT_TRUE(pty.read(1, 100, 0).isEmpty()) << c.label;
  }
}

// An installed editor must look where the module is installed.
TEST(SerialModule, IsLookedForBesideTheProgramThenWhereItIsInstalled) {
  const QString prefix = QStringLiteral("/opt/laserpic");
  EXPECT_EQ(link::serialModuleCandidates(prefix + QStringLiteral("/bin")),
            (QStringList{
                prefix + QStringLiteral("/bin/laserpic-serial.so"),
                prefix + QStringLiteral("/" LASERPIC_TEST_SERIAL_MODULE_INSTALL_DIR "/laserpic-serial.so")}));
}

}  // namespace
