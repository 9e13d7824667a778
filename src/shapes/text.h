#pragma once

#include <QString>
#include <QStringList>

#include "shapes/drawing.h"
#include "shapes/fitter.h"

namespace laserpic::shapes {

// Fonts are named "hershey:FACE" for a single-stroke face of the Hershey
// collection (Russian letters come from its Cyrillic faces) or by the family
// of an installed outline font, which needs a QGuiApplication.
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

struct TextFigure {
  bool ok = false;
  QString error;
  FitResult fit;  // the figure, fitted into the field
  // Empty, or what the user should know about the result: left-out
  // characters, letters that will look rough.
  QStringList warnings;
};

// The text as a figure that fills the field.
TextFigure textFigure(const QString& text, const QString& font = kDefaultTextFont);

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
