// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a browser shows of an SVG document, written as a document that Qt's
// SVG renderer draws the same way. The renderer leaves clip paths, masks,
// markers, patterns, symbols and nested viewports to plain drawing; this
// rewrite keeps only what is painted and turns the rest into forms the
// renderer knows (groups with transforms), or into marks that the recording
// paint engine reads (the areas that clip paths, masks and viewports cut
// by).
#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <optional>

namespace laserpic::shapes::svg {

// The marks are outlines drawn with a stroke miter limit of the document's
// VisibleDocument::markBase plus one of these. The base is drawn at random
// for each rewrite and kept beside the document, never in it: a document
// cannot know it, so no miter limit of its own is taken for a mark.
enum class Mark {
  Begin = 0,     // an area starts; what follows until End is cut by it
  BeginBox = 1,  // the same, with its outlines in units of the bounds of what it cuts
  Outline = 2,   // one filled outline of the area
  End = 3,       // cut what was drawn since the Begin
};

struct VisibleDocument {
  QString error;        // in Russian, one line, when the document is refused
  QByteArray document;  // for the renderer
  // The page in the document's units, when the root element says what it
  // is (a view box, or a width and a height), and its size on the page,
  // whose proportions may differ from the view box's.
  std::optional<QRectF> page;
  QSizeF pageSize;
  // The miter limit of Mark::Begin in this document; 0 when it holds no
  // marks (a document that was not rewritten).
  double markBase = 0;
  // The fewest points the recorder will keep of the shapes written that
  // surely show (svg_points.h); past the most allowed the rewrite stops,
  // with no document and no error.
  qsizetype leastPoints = 0;
};

// What the reading asks of each token before the rewrite takes it, the
// last (QXmlStreamReader::Invalid) included when the document is not
// well-formed: words that refuse the document, or nothing.
using TokenCheck = std::function<QString(const QXmlStreamReader&)>;

// Reads the document once: `check` sees every token, and the first refusal
// it words stops the reading and is the error. A document whose root is no
// <svg> comes back unchanged. The rewrite stops once its shapes surely give
// more than `mostPoints` points.
VisibleDocument visibleDocument(const QByteArray& bytes, const TokenCheck& check, qsizetype mostPoints);

}  // namespace laserpic::shapes::svg
