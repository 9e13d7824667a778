// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line's drain misbehaves here as real lines do: it fails after
// a while with EIO, as when a USB adapter is unplugged while the line still
// sends, or it stays blocked until the queue is thrown away, as on a line
// that the far end holds up.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <dlfcn.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "link/device_link.h"
#include "link/frames.h"
#include "link/pty_pair.h"

using namespace laserpic;

namespace {

enum class Drain { FailsAfterAWhile, BlocksUntilFlushed };

Drain gDrain = Drain::FailsAfterAWhile;
std::mutex gMutex;
std::condition_variable gFlushed;
bool gWasFlushed = false;

}  // namespace

// These take the place of the C library's functions for this whole program.
extern "C" int tcdrain(int) {
  if (gDrain == Drain::FailsAfterAWhile) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    errno = EIO;
    return -1;
  }
  std::unique_lock lock(gMutex);
  gFlushed.wait(lock, [] { return gWasFlushed; });
  return 0;  // nothing left to send: it was all thrown away
}

extern "C" int tcflush(int fd, int queue) {
  {
    const std::lock_guard lock(gMutex);
    gWasFlushed = true;
  }
  gFlushed.notify_all();
  using Flush = int (*)(int, int);
  static const auto real = reinterpret_cast<Flush>(::dlsym(RTLD_NEXT, "tcflush"));
  return real ? real(fd, queue) : 0;
}

namespace {

class DrainOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    gWasFlushed = false;
    request.systemName = pty.slaveName();
    request.frames = upload.frames;
    QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
    ticker.start(100);
  }

  link::SendResult send() {
    QElapsedTimer clock;
    clock.start();
    const link::SendResult r = link::sendToDevice(*port, request);
    elapsed = clock.elapsed();
    return r;
  }

  linktest::PtyPair pty;
  model::PointArray points{};
  link::UploadFrames upload = link::buildUpload(points, points, QStringLiteral("Pic"), false, false);
  std::unique_ptr<link::DevicePort> port = link::makeDevicePort();
  link::SendRequest request;
  QTimer ticker;
  int ticks = 0;
  qint64 elapsed = 0;
};

TEST_F(DrainOverPty, FailureIsAFailedTransferAndTheCallerKeepsTurning) {
  gDrain = Drain::FailsAfterAWhile;
  const link::SendResult r = send();
  EXPECT_EQ(r.failed, link::SendResult::Failed::Transfer);
  EXPECT_EQ(r.cause, link::SendResult::Cause::Drain);
  // A pseudo-terminal never shows its queue filled, so nothing was confirmed.
  EXPECT_EQ(r.bytesSent, 0);
  EXPECT_TRUE(link::failureText(r).contains(QStringLiteral("отправлено 0 байт из 533")));
  EXPECT_FALSE(port->isOpen());
  EXPECT_GE(elapsed, 1500);
  EXPECT_GE(ticks, 5) << "the event loop stood still while the line drained";
}

TEST_F(DrainOverPty, LineHeldUpPastTheDeadlineIsNoSuccessEvenWhenTheFreedDrainSaysSo) {
  gDrain = Drain::BlocksUntilFlushed;
  request.timeLimitMs = 500;
  const link::SendResult r = send();
  EXPECT_TRUE(gWasFlushed);
  EXPECT_EQ(r.failed, link::SendResult::Failed::Transfer);
  EXPECT_EQ(r.cause, link::SendResult::Cause::Deadline);
  EXPECT_FALSE(port->isOpen());
  // Only the flush frees this drain, so the deadline, not the drain, ended
  // the wait; how soon after depends on the machine's load.
  EXPECT_GE(elapsed, 500);
  EXPECT_GE(ticks, 2);
}

}  // namespace
