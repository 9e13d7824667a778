#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <sys/file.h>
#include <sys/ioctl.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/frames.h"
#include "link/pty_pair.h"
#include "link/serial_port.h"

using namespace laserpic;
using linktest::PtyPair;
using linktest::ScopedEnv;

namespace {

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
    std::optional<ScopedEnv> com1, com2;
    if (c.com1) com1.emplace("LASERPIC_COM1", QString::fromUtf8(c.com1));
    if (c.com2) com2.emplace("LASERPIC_COM2", QString::fromUtf8(c.com2));
    if (!c.com1) qunsetenv("LASERPIC_COM1");
    if (!c.com2) qunsetenv("LASERPIC_COM2");
    EXPECT_EQ(link::portSystemName(c.itemIndex), QString::fromUtf8(c.expected)) << c.itemIndex;
  }
}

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
    EXPECT_EQ(s.twoStopBits, c.stopBits == link::StopBits::Two) << c.label;
    EXPECT_FALSE(s.hardwareFlow || s.softwareFlow) << c.label;

    // Closing must not put the old speed back under the last bytes.
    const linktest::LineSettings after = linktest::describe(*pty.lineSettings());
    EXPECT_TRUE(after.baud1200 && after.eightBits && !after.parity) << c.label;
  }
}

TEST_F(PortOverPty, MissingOrHeldDeviceDoesNotOpen) {
  EXPECT_FALSE(port->open(QStringLiteral("/dev/laserpic-no-such-port")));
  EXPECT_FALSE(port->isOpen());

  // Each way another program can hold the line, and how it lets go.
  auto other = link::makeDevicePort();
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
    c.release();
    EXPECT_TRUE(port->open(pty.slaveName())) << c.label;
    port->close();
  }
  ::close(held);
}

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
  const link::SendResult r = send(link::StopBits::One, frames, {}, 1000, [&](qint64 n) {
    if (progress.empty() || n > progress.back()) progress.push_back(n);
  });
  const qint64 elapsed = clock.elapsed();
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
