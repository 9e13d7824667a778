// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>
#include <unordered_map>

#include "shapes/drawing.h"

namespace laserpic::shapes {

// One letter of a single-stroke font: its lines in font units, Y down, the
// baseline at 0 and capitals 21 units high; and how far the pen moves on.
struct Glyph {
  Drawing strokes;
  double advance = 0;
};

// A single-stroke font from the Hershey collection that Debian ships: Latin,
// digits and signs from the named face, Russian letters from the collection's
// Cyrillic faces. Loaded faces are kept for the run.
class HersheyFont {
 public:
  // The face named `face` (such as "rowmans"); null, with a message in
  // Russian, when no such face is installed.
  static std::shared_ptr<const HersheyFont> load(const QString& face, QString* error);

  // The letter for a character, or null when the font lacks it.
  const Glyph* glyph(char32_t c) const;

  // Distance between the baselines of two lines of text.
  static constexpr double kLineSpacing = 32;
  static constexpr double kCapHeight = 21;

 private:
  std::unordered_map<char32_t, Glyph> mGlyphs;
};

}  // namespace laserpic::shapes
