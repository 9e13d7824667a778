// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QStyle;

namespace laserpic::ui {

// The style for the editor's group boxes: the application's style, except
// that under Fusion the frame is drawn from Fusion's own frame image read
// directly and stretched without smoothing. Fusion reads that image through
// the image plugins' format probe, which loads every image plugin, and the
// SVG library with them, the first time any group box is painted, and its
// smoothed stretch hands the frame's large middle to worker threads; at
// start both were a sizeable share of the time to the first paint. The
// frame's parts are flat, so no smoothing shows. Owned by the application.
QStyle* groupFrameStyle();

}  // namespace laserpic::ui
