// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fitting a drawing into the figure takes long on big drawings: the windows
// do it on a worker thread while their own event loop goes on.
#include <QEventLoop>
#include <QMetaObject>

#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

#include "shapes/fitter.h"

namespace laserpic::ui {

// Runs `task` on a worker thread and returns its result; meanwhile this
// thread's events are processed, so windows repaint (and an input block in
// force drops the user's input as it arrives, not after).
template <typename Task>
auto offThread(Task task) {
  using Result = std::invoke_result_t<Task>;
  std::optional<Result> result;
  QEventLoop loop;
  std::thread worker([&] {
    result.emplace(task());
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeSocketNotifiers);
  worker.join();
  return std::move(*result);
}

// The fitter the windows use. Tests put a slower one in its place to see
// what the windows do while they wait.
shapes::Fitter& fitter();

// fitter() on a worker thread.
shapes::FitResult fitOffThread(const shapes::Drawing& drawing, shapes::Placement placement);

}  // namespace laserpic::ui
