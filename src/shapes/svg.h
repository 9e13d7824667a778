// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SVG drawings: the outlines of every shape the renderer draws. Bytes only;
// the file system is figure_files' business.
#include <QByteArray>
#include <QString>

#include "shapes/drawing.h"

namespace laserpic::shapes::svg {

// Larger files are refused before parsing: a picture for a 256-point figure
// is nowhere near this.
inline constexpr qsizetype kMostBytes = 16 * 1024 * 1024;

struct DrawingResult {
  bool ok = false;
  QString error;    // in Russian, one line, when !ok
  Drawing drawing;  // Y down, in the renderer's units
};

// Renders what a browser would show of the SVG and collects its outlines:
// paths, lines, polylines, polygons, rects, circles and ellipses, with their
// transforms applied and curves flattened, cut by their clip paths, masks
// and viewports and by the page. A filled shape gives its outline, as a
// stroked one does. Refuses, with a message, files that are not
// well-formed, that declare entities which expand too far, nest elements too
// deep or multiply through <use>, and files that draw nothing. Needs a
// QGuiApplication when mayHoldText(bytes), a QCoreApplication otherwise.
DrawingResult readDrawing(const QByteArray& bytes);

// Whether the renderer might lay text out for the document, which takes a
// QGuiApplication and the fonts. Looks at the bytes without parsing them: a
// text element's name stands in them as it is in every encoding that keeps
// ASCII as it is, and a document in any other encoding counts as holding
// text. Qt Core only (svg_text.cpp, in laserpic_shapes): the programs ask it
// before they hand the document to the helper.
bool mayHoldText(const QByteArray& bytes);

}  // namespace laserpic::shapes::svg
