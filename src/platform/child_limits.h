#pragma once

#include <QProcess>

namespace laserpic::platform {

// Limits for a helper process that handles untrusted data.
struct ChildLimits {
  qint64 memoryBytes = 0;  // address space; 0 leaves it unlimited
  int cpuSeconds = 0;      // processor time; 0 leaves it unlimited
};

// Applies the limits in the child, between its start and the helper's own
// code: no file writes, no core dumps, and the memory and processor bounds.
void limitChild(QProcess& process, const ChildLimits& limits);

}  // namespace laserpic::platform
