// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace laserpic::ui::baked {

// The drawings of the program, rasterised from their SVG sources when the
// program is built, so that a start decodes nothing and loads no SVG code.
enum class Kind { Glyph, Icon, Picture };

struct Picture {
  Kind kind;
  // A glyph's button, "laserpic" for the icon, "about" for the About picture,
  // "groupframe" for the group box frame.
  const char* name;
  int width;
  int height;
  const std::uint32_t* pixels;  // premultiplied ARGB, row after row
};

extern const Picture kPictures[];
extern const int kPictureCount;

}  // namespace laserpic::ui::baked
