// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace laserpic::cli {

// A PNG file of 8-bit RGB pixels given as 0xffRRGGBB, row by row. The
// command line links no image library (no Qt GUI, no libpng), so it writes
// the few chunks itself and deflates with Qt Core's zlib.
QByteArray pngBytes(int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace laserpic::cli
