// The serial line's drain fails here as it does when a USB adapter is
// unplugged while the line is still sending: after a while, with EIO.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <termios.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "link/device_link.h"
#include "link/frames.h"
#include "link/pty_pair.h"

using namespace laserpic;

// Takes the place of the C library's tcdrain for this whole program.
extern "C" int tcdrain(int) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  errno = EIO;
  return -1;
}

namespace {

TEST(FailingDrain, IsAFailedTransferAndTheCallerKeepsTurning) {
  linktest::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  model::PointArray x{}, y{};
  const link::UploadFrames upload = link::buildUpload(x, y, QStringLiteral("Pic"), false, false);
  auto port = link::makeDevicePort();
  link::SendRequest request;
  request.systemName = pty.slaveName();
  request.frames = upload.frames;

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(100);
  QElapsedTimer clock;
  clock.start();
  const link::SendResult r = link::sendToDevice(*port, request);
  const qint64 elapsed = clock.elapsed();

  EXPECT_EQ(r.failed, link::SendResult::Failed::Transfer);
  EXPECT_EQ(r.cause, link::SendResult::Cause::Drain);
  EXPECT_LE(r.bytesSent, link::kUploadSize);
  EXPECT_TRUE(link::failureText(r).contains(QStringLiteral("из 533")));
  EXPECT_FALSE(port->isOpen());
  EXPECT_GE(elapsed, 1500);
  EXPECT_GE(ticks, 5) << "the event loop stood still while the line drained";
}

}  // namespace
