// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs.h"

#include <QPixmap>

#include "baked_pictures.h"

namespace laserpic::ui {
namespace {

// Wraps the baked pixels without copying them.
QImage imageOf(const baked::Picture& p) {
  // The stride is the width times four bytes, one premultiplied ARGB word per pixel. A QImage made
  // over const data is read-only and copies itself before any write.
  return QImage(reinterpret_cast<const uchar*>(p.pixels), p.width, p.height, p.width * 4,
                QImage::Format_ARGB32_Premultiplied);
}

// Every size of one drawing in a single icon; Qt picks the size that suits
// the screen.
QIcon iconOf(baked::Kind kind, const QString& name) {
  QIcon icon;
  for (int i = 0; i < baked::kPictureCount; ++i) {
    const baked::Picture& p = baked::kPictures[i];
    // Every entry that matches both kind and name is added, so each baked size of one drawing
    // lands in the same icon. With no match the icon stays null, which makeToolButton checks
    // before setting it.
    if (p.kind == kind && name == QLatin1String(p.name)) icon.addPixmap(QPixmap::fromImage(imageOf(p)));
  }
  return icon;
}

}  // namespace

QIcon glyph(const QString& controlName) { return iconOf(baked::Kind::Glyph, controlName); }

QStringList glyphNames() {
  QStringList names;
  for (int i = 0; i < baked::kPictureCount; ++i) {
    const baked::Picture& p = baked::kPictures[i];
    const QString name = QLatin1String(p.name);
    // A drawing baked at several sizes has one table entry per size; the contains check keeps each
    // name once, in order of first appearance.
    if (p.kind == baked::Kind::Glyph && !names.contains(name)) names << name;
  }
  return names;
}

QIcon programIcon() { return iconOf(baked::Kind::Icon, QStringLiteral("laserpic")); }

namespace {

QImage bakedPicture(const char* name) {
  for (int i = 0; i < baked::kPictureCount; ++i) {
    const baked::Picture& p = baked::kPictures[i];
    if (p.kind == baked::Kind::Picture && QLatin1String(p.name) == QLatin1String(name)) return imageOf(p);
  }
  // An unknown name, or a name used only by glyphs or icons, gives a null image.
  return {};
}

}  // namespace

QImage aboutPicture() { return bakedPicture("about"); }

QImage groupFramePicture() { return bakedPicture("groupframe"); }

}  // namespace laserpic::ui
