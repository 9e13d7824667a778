// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Code that returns with the upper halves of the AVX registers in use (some
// of Qt's start-up does) leaves every later SSE instruction of the thread,
// and the threads it starts, paying for the mixed state: std::acos, taken at
// every vertex of the walk, then costs many times its time. Clearing them on
// the way into the fitter costs nothing and leaves every result as it was.
namespace laserpic::shapes::fit {

// Clears the upper halves where the processor has them; nothing elsewhere.
void clearVectorState();

}  // namespace laserpic::shapes::fit
