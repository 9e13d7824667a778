// SPDX-License-Identifier: GPL-3.0-or-later
// The ILDA reader runs inside the editor: any bytes give a frame or an
// error, and a frame the reader takes as exact survives a round trip.
#include <QByteArray>

#include <cstdlib>

#include "shapes/fitter.h"
#include "shapes/ilda.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace laserpic::shapes;
  const QByteArrayView bytes(data, qsizetype(size));
  // The first frame, and one past a few, as the command line may ask.
  for (int frame : {1, 3}) {
    const ilda::FrameResult r = ilda::readFrame(bytes, frame);
    if (!r.ok) {
      if (r.error.isEmpty()) std::abort();
      continue;
    }
    if (r.exact) {
      const ilda::FrameResult again = ilda::readFrame(ilda::writeFigure(r.x, r.y, QStringLiteral("fuzz")), 1);
      if (!again.ok || !again.exact || again.x != r.x || again.y != r.y) std::abort();
    } else if (!fitDrawing(r.drawing, Placement::Keep).ok) {
      std::abort();  // a frame read without error has a lit point
    }
  }
  return 0;
}
