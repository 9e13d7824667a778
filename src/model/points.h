// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace laserpic::model {

// A figure is a closed path of this many points, each coordinate a byte.
constexpr int kPointCount = 256;
using PointArray = std::array<std::uint8_t, kPointCount>;

}  // namespace laserpic::model
