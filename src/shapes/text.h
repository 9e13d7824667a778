// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include "shapes/combine.h"
#include "shapes/drawing.h"
#include "shapes/fitter.h"

namespace laserpic::shapes {

// Fonts are named "hershey:FACE" for a single-stroke face of the Hershey
// collection (Russian letters come from its Cyrillic faces) or by the family
// of an installed outline font, which the program's outline layout draws
// (see setOutlineTextLayout).
inline const QString kHersheyPrefix = QStringLiteral("hershey:");
inline const QString kDefaultTextFont = QStringLiteral("hershey:rowmans");

struct TextDrawing {
  bool ok = false;
  QString error;  // in Russian, when !ok
  // The lines of text, one under the other and each centred, in font units,
  // Y down. Single-stroke letters are open or closed lines; outline letters
  // are closed outlines, holes included.
  Drawing drawing;
  // Characters the font lacks, left out, each named for the user.
  QStringList missing;
  // Height of a capital letter, in the drawing's units.
  double capHeight = 0;
};

// Longer texts are refused: 256 points could not show them, and laying
// them out would only keep the caller waiting.
inline constexpr int kMaxTextLength = 1000;

// Lays out `text` ("\n" between lines) in `font`. An empty text, one with
// nothing the font can draw, a text over kMaxTextLength characters and a
// font that does not exist are errors.
TextDrawing textDrawing(const QString& text, const QString& font = kDefaultTextFont);

// How a program lays text out in an outline font: outline fonts need Qt's
// GUI library, which the editor has and laserpic-cli leaves to the decoder
// helper. It gets a text textDrawing has checked and a family, and returns
// the lines laid out as textDrawing describes, with the missing characters
// named by characterName; ok only says the font could lay the text out (a
// text with nothing drawn is textDrawing's to refuse). Without one installed,
// outline fonts are refused.
using OutlineTextLayout = std::function<TextDrawing(const QString& text, const QString& family)>;
// Installs the layout for the whole process, once at start, and returns the
// one installed before.
OutlineTextLayout setOutlineTextLayout(OutlineTextLayout layout);

// For the layouts: the lines of a text ("\r" dropped), whether a character
// moves the pen like a space, and a character's name as the user reads it,
// "«Ж» (U+0416)".
QList<std::u32string> textLines(const QString& text);
bool isTextBlank(char32_t c);
QString characterName(char32_t c);

// Where a text goes and how large it is, in field units. Without a height
// the text is as large as the field allows (its longer side spans the
// field, as any fitted drawing); without a centre its bounds are centred on
// the field. The default is the text fitted into the field.
struct TextPlacement {
  double height = 0;              // of a capital letter; 0 for as large as the field allows
  std::optional<QPointF> centre;  // of the text's bounds
};

// The centre of the field as a fitted drawing is centred on it.
inline constexpr double kFieldMiddle = 127.5;

struct PlacedText {
  bool ok = false;
  QString error;         // in Russian, when !ok
  Drawing drawing;       // in field units, Y down
  double capHeight = 0;  // in field units
  // Left-out characters, and a text that runs past the field's edge (the
  // figure keeps it at the edge).
  QStringList warnings;
};

// Letters lower than this many field units would all fall on a spot or two:
// such a text is refused rather than drawn as a dot.
inline constexpr double kLeastCapHeight = 1.0;

// Lays out the text and puts it where `placement` says. A capital lower than
// kLeastCapHeight, asked for or left by a text too long to fit otherwise, is
// refused.
PlacedText placeText(const QString& text, const QString& font = kDefaultTextFont,
                     const TextPlacement& placement = {});

struct TextFigure {
  bool ok = false;
  QString error;
  FitResult fit;  // the figure
  // Empty, or what the user should know about the result: left-out
  // characters, a text past the field's edge, letters that will look rough.
  QStringList warnings;
};

// The text as a figure, by default filling the field.
TextFigure textFigure(const QString& text, const QString& font = kDefaultTextFont,
                      const TextPlacement& placement = {});

// The figure with the text added, both where they stand.
TextFigure textAddedToFigure(const model::PointArray& x, const model::PointArray& y, const QString& text,
                             const QString& font = kDefaultTextFont, const TextPlacement& placement = {},
                             const Fitter& fitter = {});

// Letters look rough once the mean step between the figure's points is
// longer than this share of a capital's height: a capital then gets about
// four points for each of its heights of line. It is the letter height that
// counts, not the step alone: one big letter may take long steps and still
// show, a line of small letters cannot.
inline constexpr double kRoughStepPerLetter = 0.25;

// Empty, or a warning in Russian when the figure's walk is too long for
// its points at letters `capHeight` field units high.
QString roughnessWarning(const FitResult& fit, double capHeight);

}  // namespace laserpic::shapes
