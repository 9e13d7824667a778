// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include "shapes/trace_grey.h"
#include "shapes/trace_options.h"

namespace laserpic::shapes {

// Traces the outlines of a picture: grey (transparent pixels count as
// background), thresholded, traced into curves with specks left out, and
// the curves flattened. A picture with nothing to trace is an error.
TraceResult traceImage(const QImage& image, const TraceOptions& options = {});

// The same for a picture already read into grey (readForTrace, or a
// TraceReader a decoder fed): the drawing is in the picture's own pixels.
TraceResult tracePicture(const TracePicture& picture, const TraceOptions& options = {});

}  // namespace laserpic::shapes
