// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <QFile>

#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/frames.h"
#include "link/pty_pair.h"
#include "link/serial_port.h"
#include "platform/serial_line.h"

using namespace laserpic;
using linktest::PtyPair;
using linktest::ScopedEnv;

namespace {

// Item 0 picks LASERPIC_COM1, while 1 and -1 for no choice pick LASERPIC_COM2; an unset or empty
// variable falls back to /dev/ttyS0 or /dev/ttyS1.
TEST(PortName, ChoiceAndEnvironmentPickTheDevice) {
  const struct {
    int itemIndex;
    const char* com1;
    const char* com2;
    const char* expected;
  } cases[] = {
      {0, nullptr, nullptr, "/dev/ttyS0"},
      {1, nullptr, nullptr, "/dev/ttyS1"},
      {-1, nullptr, nullptr, "/dev/ttyS1"},  // nothing chosen is the second port
      {0, "/dev/ttyUSB0", "/dev/pts/9", "/dev/ttyUSB0"},
      {1, "/dev/ttyUSB0", "/dev/pts/9", "/dev/pts/9"},
      {1, "/dev/ttyUSB0", "", "/dev/ttyS1"},  // empty counts as not set
  };
  for (const auto& c : cases) {
    // Each ScopedEnv lives only for this row; rows without a value unset the variable, so a value
    // from the calling environment cannot change the expected device.
    std::optional<ScopedEnv> com1, com2;
    if (c.com1) com1.emplace("LASERPIC_COM1", QString::fromUtf8(c.com1));
    if (c.com2) com2.emplace("LASERPIC_COM2", QString::fromUtf8(c.com2));
    if (!c.com1) qunsetenv("LASERPIC_COM1");
    if (!c.com2) qunsetenv("LASERPIC_COM2");
    EXPECT_EQ(link::portSystemName(c.itemIndex), QString::fromUtf8(c.expected)) << c.itemIndex;
  }
}

// COM1 and COM2 are matched regardless of case and surrounding spaces and go through the same
// environment rule; anything else, COM3 included, comes back as given.
TEST(PortName, ArgumentsNameTheWindowsChoicesOrADevice) {
  ScopedEnv com1("LASERPIC_COM1", QStringLiteral("/dev/ttyUSB3"));
  qunsetenv("LASERPIC_COM2");
  const struct {
    const char* argument;
    const char* expected;
  } cases[] = {
      {"com1", "/dev/ttyUSB3"},     {"COM2", "/dev/ttyS1"}, {" Com2 ", "/dev/ttyS1"},
      {"/dev/pts/4", "/dev/pts/4"}, {"ttyACM0", "ttyACM0"}, {"com3", "com3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(link::portFromArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.expected))
        << c.argument;
}

// At 1200 baud with eight data bits and no parity a byte takes 10 bits with one stop bit and 11
// with two: 533 × 10 / 1200 s is 4441.7 ms, rounded up to 4442, and 3 × 11 / 1200 s is 27.5 ms,
// rounded up to 28; the limit adds 3000 ms, so even 0 bytes get three seconds.
TEST(TransferTime, LineTimeOfAllBytesPlusThreeSeconds) {
  const struct {
    qint64 bytes;
    link::StopBits stopBits;
    qint64 lineMs;
  } cases[] = {
      {533, link::StopBits::One, 4442},  // 4441.7 rounded up
      {3, link::StopBits::Two, 28},      // 27.5 rounded up
      {120, link::StopBits::One, 1000},
      {0, link::StopBits::One, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(link::lineTimeMs(c.bytes, c.stopBits), c.lineMs) << c.bytes;
    EXPECT_EQ(link::transferTimeLimitMs(c.bytes, c.stopBits), c.lineMs + 3000) << c.bytes;
  }
}

class PortOverPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.ok()); }

  // Sends to the pty's slave through the default port; frames is a span, so the caller's frames
  // must outlive the call, and onStart runs once the transfer begins with the line already set up.
  link::SendResult send(link::StopBits stopBits, std::span<const QByteArray> frames,
                        std::function<void()> onStart = {}, std::optional<qint64> timeLimitMs = {},
                        link::DevicePort::Progress progress = {}) {
    link::SendRequest request;
    request.systemName = pty.slaveName();
    request.stopBits = stopBits;
    request.frames = frames;
    request.onTransferStart = std::move(onStart);
    request.progress = std::move(progress);
    request.timeLimitMs = timeLimitMs;
    return link::sendToDevice(*port, request);
  }

  PtyPair pty;
  // The default port, not a fake, so opens, line settings and writes really reach the
  // pseudo-terminal.
  std::unique_ptr<link::DevicePort> port = link::makeDevicePort();
};

TEST_F(PortOverPty, UploadAndCommandGoOutWholeWithTheirLineSettingsWhichOutlastTheClose) {
  model::PointArray x{}, y{};
  for (int i = 0; i < model::kPointCount; ++i) {
    x[i] = static_cast<std::uint8_t>(i * 7);
    y[i] = static_cast<std::uint8_t>(i * 3);
  }
  const link::UploadFrames upload = link::buildUpload(x, y, QStringLiteral("Pic"), true, false);
  const std::array<QByteArray, 1> command = {link::commandFrame(5, 1)};
  const struct {
    const char* label;
    link::StopBits stopBits;
    std::span<const QByteArray> frames;
    QByteArray wire;
  } cases[] = {
      {"upload", link::StopBits::One, upload.frames, upload.wire()},
      {"command", link::StopBits::Two, command, command[0]},
  };
  for (const auto& c : cases) {
    // A line left at another speed by whoever used it before.
    termios before = *pty.lineSettings();
    ::cfsetispeed(&before, B9600);
    ::cfsetospeed(&before, B9600);
    ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &before), 0);

    std::optional<termios> during;
    qint64 lastProgress = -1;
    const link::SendResult r = send(
        c.stopBits, c.frames, [&] { during = pty.lineSettings(); }, {}, [&](qint64 n) { lastProgress = n; });
    EXPECT_TRUE(r.ok()) << c.label;
    // A full success counts every byte and frame, progress reaches the wire size, the port is
    // closed again, and the far end receives exactly the wire bytes.
    EXPECT_EQ(r.bytesSent, c.wire.size()) << c.label;
    EXPECT_EQ(r.bytesTotal, c.wire.size()) << c.label;
    EXPECT_EQ(r.framesBegun, static_cast<int>(c.frames.size())) << c.label;
    EXPECT_EQ(lastProgress, c.wire.size()) << c.label;
    EXPECT_FALSE(port->isOpen()) << c.label;
    EXPECT_EQ(pty.read(c.wire.size()), c.wire) << c.label;

    // A pseudo-terminal has no modem lines; that must not fail the set-up.
    ASSERT_TRUE(during.has_value()) << c.label;
    const linktest::LineSettings s = linktest::describe(*during);
    EXPECT_TRUE(s.baud1200 && s.eightBits && !s.parity) << c.label;
    // Stop bits follow the request: two for the command, one for the upload.
    EXPECT_EQ(s.twoStopBits, c.stopBits == link::StopBits::Two) << c.label;
    EXPECT_FALSE(s.hardwareFlow || s.softwareFlow) << c.label;

    // Closing must not put the old speed back under the last bytes.
    const linktest::LineSettings after = linktest::describe(*pty.lineSettings());
    EXPECT_TRUE(after.baud1200 && after.eightBits && !after.parity) << c.label;
  }
}

// A missing device reports NoDevice; the rest holds the line in three ways, each reported as Busy
// and each open succeeding once released.
TEST_F(PortOverPty, MissingOrHeldDeviceDoesNotOpen) {
  EXPECT_FALSE(port->open(QStringLiteral("/dev/laserpic-no-such-port")));
  EXPECT_FALSE(port->isOpen());
  EXPECT_EQ(port->openFailure().reason, link::OpenFailure::Reason::NoDevice);

  // Each way another program can hold the line, and how it lets go.
  auto other = link::makeDevicePort();
  // The test's own descriptor on the slave, opened with O_NOCTTY so the line does not become this
  // process's controlling terminal; flock and exclusive mode are taken through it.
  const int held = ::open(pty.slaveName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  const struct {
    const char* label;
    std::function<void()> hold, release;
  } cases[] = {
      {"our own other port", [&] { ASSERT_TRUE(other->open(pty.slaveName())); }, [&] { other->close(); }},
      {"flock", [&] { ASSERT_EQ(::flock(held, LOCK_EX), 0); }, [&] { ::flock(held, LOCK_UN); }},
      // Root may open an exclusive line regardless; the port must not.
      {"exclusive mode", [&] { ASSERT_EQ(::ioctl(held, TIOCEXCL), 0); }, [&] { ::ioctl(held, TIOCNXCL); }},
  };
  for (const auto& c : cases) {
    c.hold();
    EXPECT_FALSE(port->open(pty.slaveName())) << c.label;
    EXPECT_FALSE(port->isOpen()) << c.label;
    EXPECT_EQ(port->openFailure().reason, link::OpenFailure::Reason::Busy) << c.label;
    c.release();
    // The open succeeding after release shows the refusal came from the hold; closing readies the
    // port for the next row.
    EXPECT_TRUE(port->open(pty.slaveName())) << c.label;
    port->close();
  }
  ::close(held);
}

// Plain "4321" and the binary int are both four bytes long, so length alone cannot tell them
// apart, yet both must name 4321; empty, wordy, negative or text-trailed content gives 0.
TEST(LockFile, EveryCommonFormNamesItsProcess) {
  const std::int32_t binary = 4321;
  const struct {
    const char* label;
    QByteArray content;
    qint64 holder;
  } cases[] = {
      {"padded, newline", QByteArray("      4321\n"), 4321},
      {"padded", QByteArray("      4321"), 4321},
      {"plain, newline", QByteArray("4321\n"), 4321},
      {"plain", QByteArray("4321"), 4321},
      {"Qt's lines", QByteArray("4321\nminiterm\nhost\n"), 4321},
      {"binary int", QByteArray(reinterpret_cast<const char*>(&binary), sizeof binary), 4321},
      {"empty", QByteArray(), 0},
      {"words", QByteArray("locked by me\n"), 0},
      {"negative", QByteArray("-4321\n"), 0},
      {"number run into text", QByteArray("4321abc\n"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::lockFileHolder(c.content), c.holder) << c.label;
}

// A pid that surely names no process: a child that has been waited for.
qint64 goneProcess() {
  // The child exits at once and waitpid reaps it, so its pid no longer names a living process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Works on the lock file other programs consult for this slave name; an empty path would leave the
// tests below checking nothing.
class LockFileOverPty : public PortOverPty {
 protected:
  void SetUp() override {
    PortOverPty::SetUp();
    lockPath = platform::lockFilePath(pty.slaveName());
    ASSERT_FALSE(lockPath.isEmpty());
  }
  // Removes any lock a case left behind, so a later test does not find the line held.
  void TearDown() override { QFile::remove(lockPath); }

  // Truncate, so a shorter content leaves no bytes of an earlier, longer one behind.
  void writeLock(const QByteArray& content) {
    QFile f(lockPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(content), content.size());
  }
  QByteArray lockContent() {
    QFile f(lockPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString lockPath;
};

TEST_F(LockFileOverPty, OurOwnLockIsWhereOthersLookAndGoesWithTheClose) {
  ASSERT_TRUE(port->open(pty.slaveName()));
  EXPECT_EQ(platform::lockFileHolder(lockContent()), ::getpid());
  port->close();
  EXPECT_FALSE(QFile::exists(lockPath));
}

TEST_F(LockFileOverPty, LiveHolderKeepsThePortInEveryFormAndAGoneOneLosesIt) {
  const qint64 alive = 1;  // init never ends; EPERM for others still means alive
  const qint64 gone = goneProcess();
  // %10d gives the padded form, %d the plain ones.
  auto ascii = [](const char* format, qint64 pid) {
    char text[32];
    std::snprintf(text, sizeof text, format, int(pid));
    return QByteArray(text);
  };
  // The four-byte form in the machine's own byte order.
  auto binary = [](qint64 pid) {
    const std::int32_t value = static_cast<std::int32_t>(pid);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
  };
  const struct {
    const char* label;
    QByteArray content;
    bool held;
  } cases[] = {
      {"padded, live", ascii("%10d\n", alive), true}, {"plain, live", ascii("%d\n", alive), true},
      {"no newline, live", ascii("%d", alive), true}, {"binary, live", binary(alive), true},
      {"padded, gone", ascii("%10d\n", gone), false}, {"binary, gone", binary(gone), false},
  };
  // A live holder must fail the open with its pid in the text, leave its lock byte for byte and
  // keep the line silent; a gone holder's stale lock is removed and the three bytes arrive.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    writeLock(c.content);
    const std::array<QByteArray, 1> frame = {QByteArray(3, 'c')};
    const link::SendResult r = send(link::StopBits::Two, frame);
    if (c.held) {
      EXPECT_EQ(r.failed, link::SendResult::Failed::Open);
      // PID 1 because every held row uses the live pid 1.
      EXPECT_EQ(link::failureText(r),
                QStringLiteral("Не могу открыть порт\n%1: порт занят другой программой (PID 1)")
                    .arg(pty.slaveName()));
      EXPECT_EQ(lockContent(), c.content) << "another program's lock was touched";
      EXPECT_TRUE(pty.read(1, 50).isEmpty());
    } else {
      EXPECT_TRUE(r.ok()) << link::failureText(r).toStdString();
      EXPECT_FALSE(QFile::exists(lockPath));
      EXPECT_EQ(pty.read(3), frame[0]);
    }
  }
}

// Closing the master as the transfer starts makes the slave's writes fail, so fewer than the 274
// bytes go out, only the first frame is begun, and the cause is Write.
TEST_F(PortOverPty, HangUpDuringTheTransferIsAShortWrite) {
  const std::array<QByteArray, 2> frames = {QByteArray(17, 'a'), QByteArray(257, 'b')};
  const link::SendResult r = send(link::StopBits::One, frames, [&] { pty.closeMaster(); });
  EXPECT_EQ(r.failed, link::SendResult::Failed::Transfer);
  EXPECT_EQ(r.cause, link::SendResult::Cause::Write);
  EXPECT_LT(r.bytesSent, 17 + 257);
  EXPECT_EQ(r.framesBegun, 1);
  EXPECT_FALSE(port->isOpen());
}

TEST_F(PortOverPty, TricklingFarEndIsCutOffAtTheDeadline) {
  // The far end takes at most 4 KiB every 50 ms: far less than these
  // 200 KiB within the second allowed, yet never a pause long enough to
  // look like a stall.
  const std::vector<QByteArray> frames(50, QByteArray(4096, 'x'));
  // The far end reads on its own thread so the line keeps moving while send blocks this one.
  std::atomic<bool> stop{false};
  std::jthread farEnd([&] {
    while (!stop) {
      pty.readAvailable(4096);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::vector<qint64> progress;
  QElapsedTimer clock;
  clock.start();
  // Records only rising counts, so two entries mean progress really advanced at least twice.
  const link::SendResult r = send(link::StopBits::One, frames, {}, 1000, [&](qint64 n) {
    if (progress.empty() || n > progress.back()) progress.push_back(n);
  });
  const qint64 elapsed = clock.elapsed();
  // The loop checks this flag, not the jthread's stop token, so it must be set before farEnd is
  // destroyed, or the join at scope end would wait forever.
  stop = true;

  EXPECT_EQ(r.failed, link::SendResult::Failed::Transfer);
  EXPECT_EQ(r.cause, link::SendResult::Cause::Deadline);
  // The far end would take everything in about 2.5 s: the bytes left unsent
  // show the deadline cut the transfer off, however slowly the machine ran.
  EXPECT_GE(elapsed, 1000);
  EXPECT_LT(r.bytesSent, r.bytesTotal);
  EXPECT_GE(progress.size(), 2u) << "the far end took nothing along the way";
  EXPECT_FALSE(port->isOpen());
}

}  // namespace
