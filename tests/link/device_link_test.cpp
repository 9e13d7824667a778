// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>

#include "link/device_link.h"
#include "link/fake_port.h"
#include "link/frames.h"
#include "link/port_list.h"

using namespace laserpic;
using Failed = link::SendResult::Failed;
using Cause = link::SendResult::Cause;

namespace {

// Frames the sizes of an upload's.
const std::array<QByteArray, 4> kUpload = {QByteArray(17, 'n'), QByteArray(257, 'x'), QByteArray(257, 'y'),
                                           QByteArray(2, 'e')};

// The first line stays what it always was; the second names the device
// and what the user can do about it.
TEST(SendToDevice, PortThatDoesNotOpenSaysWhereAndWhy) {
  using Reason = link::OpenFailure::Reason;
  // Each case gives a port name, the failure the fake port reports, and the full expected text: a
  // fixed first line, then the port path and the cause. A bare name such as ttyUSB0 is shown with
  // /dev/ in front, a Busy failure with PID 0 leaves the PID out, and a default failure yields the
  // first line alone.
  const struct {
    const char* port;
    link::OpenFailure failure;
    const char* message;
  } cases[] = {
      {"/dev/ttyS0", {Reason::NoDevice, 0, {}}, "Не могу открыть порт\n/dev/ttyS0: нет такого устройства"},
      {"ttyUSB0",
       {Reason::NoAccess, 0, {}},
       "Не могу открыть порт\n/dev/ttyUSB0: нет прав: добавьте пользователя в группу dialout"},
      {"/dev/ttyS1",
       {Reason::Busy, 4321, {}},
       "Не могу открыть порт\n/dev/ttyS1: порт занят другой программой (PID 4321)"},
      {"/dev/ttyS1", {Reason::Busy, 0, {}}, "Не могу открыть порт\n/dev/ttyS1: порт занят другой программой"},
      {"/dev/ttyS1",
       {Reason::Other, 0, "Input/output error"},
       "Не могу открыть порт\n/dev/ttyS1: Input/output error"},
      // A file, a fifo or /dev/null: our words, not the system's "Inappropriate ioctl".
      {"/tmp/notes.txt",
       {Reason::NotSerial, 0, {}},
       "Не могу открыть порт\n/tmp/notes.txt: это не последовательный порт"},
      {"/dev/ttyS1", {}, "Не могу открыть порт"},  // a port that cannot tell
  };
  for (const auto& c : cases) {
    // Fake ports are set up for this scope only, and open is told to fail with this case's reason.
    linktest::ScopedFakePorts ports;
    ports.state->opens = false;
    ports.state->openFailure = c.failure;
    auto port = link::makeDevicePort();
    link::SendRequest request;
    request.systemName = QString::fromUtf8(c.port);
    request.frames = kUpload;
    const link::SendResult r = link::sendToDevice(*port, request);
    EXPECT_EQ(r.failed, Failed::Open);
    EXPECT_EQ(link::failureText(r), QString::fromUtf8(c.message));
  }
}

TEST(SendToDevice, EachFailingStepIsReportedWithTheBytesThatSurelyLeft) {
  // Fields with defaults describe a working port that takes the whole upload, so each case names
  // only the step it breaks. The upload is 17 + 257 + 257 + 2 = 533 bytes.
  const struct {
    const char* label;
    bool opens = true, configures = true;
    qint64 acceptLimit = link::kUploadSize;
    bool drainFails = false;
    qint64 heldAtDrainFailure = 0;
    Failed failed;
    Cause cause;
    qint64 bytesSent;
    int framesBegun;
    const char* message;
  } cases[] = {
      {.label = "all goes out",
       .failed = Failed::Nothing,
       .cause = Cause::None,
       .bytesSent = 533,
       .framesBegun = 4,
       .message = ""},
      {.label = "port does not open",
       .opens = false,
       .failed = Failed::Open,
       .cause = Cause::None,
       .bytesSent = 0,
       .framesBegun = 0,
       .message = "Не могу открыть порт"},
      {.label = "settings refused",
       .configures = false,
       .failed = Failed::Configure,
       .cause = Cause::None,
       .bytesSent = 0,
       .framesBegun = 0,
       .message = "Не могу сконфигурировать порт"},
      {.label = "line dies in the first half",
       .acceptLimit = 117,
       .failed = Failed::Transfer,
       .cause = Cause::Write,
       .bytesSent = 117,
       .framesBegun = 2,
       .message = "отправлено 117 байт из 533"},
      // The adapter unplugged while the line was still sending: what the
      // system still held never left.
      {.label = "drain fails",
       .drainFails = true,
       .heldAtDrainFailure = 100,
       .failed = Failed::Transfer,
       .cause = Cause::Drain,
       .bytesSent = 433,
       .framesBegun = 4,
       .message = "отправлено 433 байт из 533"},
  };
  // With an accept limit of 117 the write stops inside the second frame (past the 17-byte first),
  // so two frames are begun. With 100 bytes still held when draining fails, 533 - 100 = 433 count
  // as sent.
  for (const auto& c : cases) {
    linktest::ScopedFakePorts ports;
    ports.state->opens = c.opens;
    ports.state->configures = c.configures;
    ports.state->acceptLimit = c.acceptLimit;
    ports.state->drainFails = c.drainFails;
    ports.state->heldAtDrainFailure = c.heldAtDrainFailure;
    bool started = false;
    auto port = link::makeDevicePort();
    link::SendRequest request;
    request.systemName = QStringLiteral("/dev/ttyS1");
    request.frames = kUpload;
    // Records whether the transfer really began; it should only after both open and configure
    // succeed.
    request.onTransferStart = [&] { started = true; };
    const link::SendResult r = link::sendToDevice(*port, request);

    EXPECT_EQ(r.failed, c.failed) << c.label;
    EXPECT_EQ(r.cause, c.cause) << c.label;
    EXPECT_EQ(r.bytesSent, c.bytesSent) << c.label;
    EXPECT_EQ(r.bytesTotal, 533) << c.label;
    EXPECT_EQ(r.framesBegun, c.framesBegun) << c.label;
    EXPECT_EQ(r.ok(), c.failed == Failed::Nothing) << c.label;
    EXPECT_EQ(started, c.opens && c.configures) << c.label;
    // Bytes reach the fake line only once the port opened and was configured, and then no more
    // than the accept limit.
    EXPECT_EQ(ports.state->written.size(), c.opens && c.configures ? std::min<qint64>(c.acceptLimit, 533) : 0)
        << c.label;
    // Whatever the outcome, the port ends closed and exactly one open attempt, on the requested
    // name, was made.
    EXPECT_FALSE(ports.state->open) << c.label;
    EXPECT_EQ(ports.state->names, QStringList{QStringLiteral("/dev/ttyS1")}) << c.label;
    const QString message = link::failureText(r);
    EXPECT_EQ(message.isEmpty(), c.failed == Failed::Nothing) << c.label;
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << c.label << ": " << qPrintable(message);
  }
}

TEST(SendToDevice, WholeTransferHasOneDeadlineFromTheLineTimeOfAllBytes) {
  const std::array<QByteArray, 1> command = {link::commandFrame(3, 1)};
  // The deadline is the line time of every frame together plus 3000 ms, and it depends on the stop
  // bits: 533 bytes at one stop bit give 4442 ms. A given timeLimitMs replaces the whole sum,
  // margin included.
  const struct {
    const char* label;
    link::StopBits stopBits;
    std::span<const QByteArray> frames;
    std::optional<qint64> override;
    qint64 expectedMs;
  } cases[] = {
      {"upload", link::StopBits::One, kUpload, {}, 4442 + 3000},
      {"command", link::StopBits::Two, command, {}, 28 + 3000},
      {"shortened for a test", link::StopBits::One, kUpload, 200, 200},
  };
  for (const auto& c : cases) {
    linktest::ScopedFakePorts ports;
    auto port = link::makeDevicePort();
    link::SendRequest request;
    request.stopBits = c.stopBits;
    request.frames = c.frames;
    request.timeLimitMs = c.override;
    link::sendToDevice(*port, request);
    // Accepted if the recorded first deadline is at most the expected value and less than 500 ms
    // below it.
    EXPECT_LE(ports.state->firstDeadlineMs, c.expectedMs) << c.label;
    EXPECT_GT(ports.state->firstDeadlineMs, c.expectedMs - 500) << c.label;
  }
}

TEST(PortList, EntriesNameThePortThenWhatIsKnownOfIt) {
  // A label is the short port name, then after a dash the description, then the maker in brackets.
  // The maker is left out when empty or already contained in the description, and shown alone when
  // the description is empty.
  const struct {
    link::PortEntry entry;
    const char* label;
  } cases[] = {
      {{"/dev/ttyUSB0", "ttyUSB0", "USB-Serial Controller", "Acme"},
       "ttyUSB0 — USB-Serial Controller (Acme)"},
      {{"/dev/ttyS0", "ttyS0", "", ""}, "ttyS0"},
      {{"/dev/ttyACM0", "ttyACM0", "", "Acme Board"}, "ttyACM0 — Acme Board"},
      {{"/dev/ttyUSB1", "ttyUSB1", "FTDI USB Serial", "FTDI"},
       "ttyUSB1 — FTDI USB Serial"},  // maker named already
  };
  for (const auto& c : cases) EXPECT_EQ(c.entry.label(), QString::fromUtf8(c.label));
}

TEST(PortList, OrderedByNameWithNumbersByValue) {
  // Names are compared as text with their trailing numbers by value, so ttyS2 comes before ttyS10
  // and the prefixes ACM, S and USB sort alphabetically.
  linktest::ScopedPortList list({{"/dev/ttyS10", "ttyS10", "", ""},
                                 {"/dev/ttyUSB0", "ttyUSB0", "", ""},
                                 {"/dev/ttyS2", "ttyS2", "", ""},
                                 {"/dev/ttyACM0", "ttyACM0", "", ""}});
  QStringList names;
  for (const link::PortEntry& p : link::listPorts()) names << p.portName;
  EXPECT_EQ(names, QStringList({"ttyACM0", "ttyS2", "ttyS10", "ttyUSB0"}));
}

}  // namespace
