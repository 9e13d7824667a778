// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Figures from and to files of every kind we know, chosen by extension:
// picture files (.fgr), ILDA (.ild) and, for reading only, SVG (.svg). The
// editor's open and save, and laserpic-cli, go through here.
#include <QByteArray>
#include <QString>

#include <functional>

#include "model/figure_model.h"
#include "shapes/fitter.h"
#include "shapes/ilda.h"
#include "shapes/svg.h"

namespace laserpic::shapes {

enum class FigureFileType { Unknown, Picture, Ilda, Svg };

// By the extension of the path, in any case.
FigureFileType figureFileType(const QString& path);

// Turns an SVG document into a drawing. The programs pass the decoder
// helper's (decoder::svgDrawing), so that no SVG is parsed in their own
// process; tests may pass svg::readDrawing.
using SvgReader = std::function<svg::DrawingResult(const QByteArray& document)>;

struct ImportOptions {
  int ildaFrame = 1;  // counting from 1
  // Scale an ILDA frame into the field instead of keeping its placement.
  // SVG drawings are always fitted.
  bool fit = false;
  // Needed for .svg files only.
  SvgReader readSvg;
  // Fits ILDA frames and SVG drawings into the figure; fitDrawing when
  // empty. The editor passes one that runs on a worker thread.
  std::function<FitResult(const Drawing&, Placement)> fitter;
  // Called once the input file is open and measured, before its bytes are
  // read: tests change the file there, as another program may at any time.
  std::function<void()> opened;
};

struct ImportedFigure {
  bool ok = false;
  QString error;  // in Russian, one line that names the file, when !ok
  model::PointArray x{};
  model::PointArray y{};
  // In Russian, one line that names the file, when the figure came out but
  // the drawing is too complex for 256 points to show it well.
  QString warning;
  // A picture file's 2048 bytes, spare stretches included, so that writing
  // it out again as a picture file keeps them. Empty for other types.
  QByteArray pictureFile;
};

ImportedFigure importFigure(const QString& path, const ImportOptions& options = {});

struct ImportedDrawing {
  bool ok = false;
  QString error;  // in Russian, one line that names the file, when !ok
  // In field units, placed as importFigure would place it: a picture file's
  // figure and an ILDA frame where they stand (an ILDA frame fitted into
  // the field when the options say so), an SVG drawing fitted into the
  // field. Empty for a picture file whose points all sit on one spot.
  Drawing drawing;
};

// What a file would add to another figure. Fits nothing, so `fitter` is
// not used.
ImportedDrawing importDrawing(const QString& path, const ImportOptions& options = {});

struct ExportOptions {
  int ildaFormat = ilda::kDefaultFormat;  // 0, 1, 4 or 5
  // A picture file's bytes to carry the spare stretches from; without
  // them every spare byte is 127, as in a fresh picture.
  QByteArray pictureFile;
};

struct ExportResult {
  bool ok = false;
  QString error;  // in Russian, one line that names the file, when !ok
};

// Writes the figure as a picture file (.fgr) or an ILDA frame (.ild), as a
// whole or not at all: on failure the target keeps its old bytes. The ILDA
// frame is named after `pictureName`.
ExportResult exportFigure(const QString& path, const model::PointArray& x, const model::PointArray& y,
                          const QString& pictureName, const ExportOptions& options = {});

}  // namespace laserpic::shapes
