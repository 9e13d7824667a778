// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A port that stands in for hardware which misbehaves in ways a
// pseudo-terminal cannot: settings refused, bytes lost on the way, a line
// that fails while it drains.
#include <QStringList>

#include <algorithm>
#include <limits>
#include <memory>

#include "link/port_list.h"
#include "link/serial_port.h"

namespace laserpic::linktest {

struct FakePortState {
  bool opens = true;
  link::OpenFailure openFailure;  // why it does not open
  bool configures = true;
  qint64 acceptLimit = std::numeric_limits<qint64>::max();  // bytes that get through
  bool drainFails = false;
  qint64 heldAtDrainFailure = 0;  // bytes the system still held when the drain failed
  bool open = false;
  int openCount = 0;
  int closeCount = 0;
  QStringList names;
  QByteArray written;
  qint64 firstDeadlineMs = -1;  // time left of the deadline at the first write
};

class FakePort final : public link::DevicePort {
 public:
  explicit FakePort(std::shared_ptr<FakePortState> state) : mState(std::move(state)) {}

  bool isOpen() const override { return mState->open; }
  bool open(const QString& systemName) override {
    mState->names << systemName;
    if (!mState->opens) return false;
    mState->open = true;
    ++mState->openCount;
    return true;
  }
  link::OpenFailure openFailure() const override { return mState->openFailure; }
  bool configure(link::StopBits) override { return mState->configures; }
  qint64 write(const QByteArray& frame, const QDeadlineTimer& deadline) override {
    if (!mState->open) return 0;
    if (mState->firstDeadlineMs < 0) mState->firstDeadlineMs = deadline.remainingTime();
    const qint64 room = std::max<qint64>(0, mState->acceptLimit - mState->written.size());
    const qint64 n = std::min<qint64>(frame.size(), room);
    mState->written += frame.left(n);
    reportProgress(mState->written.size());
    return n;
  }
  Drained drain(const QDeadlineTimer&) override {
    if (!mState->drainFails) return {true, false, 0};
    return {false, false, std::min<qint64>(mState->heldAtDrainFailure, mState->written.size())};
  }
  void close() override {
    mState->open = false;
    ++mState->closeCount;
  }

 private:
  std::shared_ptr<FakePortState> mState;
};

// Makes every port created while it lives a fake sharing `state`.
class ScopedFakePorts {
 public:
  ScopedFakePorts() : state(std::make_shared<FakePortState>()) {
    link::setPortFactory([s = state] { return std::make_unique<FakePort>(s); });
  }
  ~ScopedFakePorts() { link::setPortFactory({}); }
  ScopedFakePorts(const ScopedFakePorts&) = delete;
  ScopedFakePorts& operator=(const ScopedFakePorts&) = delete;

  std::shared_ptr<FakePortState> state;
};

// Makes the port list `ports` while it lives; the list can change meanwhile.
class ScopedPortList {
 public:
  explicit ScopedPortList(QList<link::PortEntry> initial = {})
      : ports(std::make_shared<QList<link::PortEntry>>(std::move(initial))) {
    link::setPortLister([p = ports] { return *p; });
  }
  ~ScopedPortList() { link::setPortLister({}); }
  ScopedPortList(const ScopedPortList&) = delete;
  ScopedPortList& operator=(const ScopedPortList&) = delete;

  std::shared_ptr<QList<link::PortEntry>> ports;
};

}  // namespace laserpic::linktest
