// SPDX-License-Identifier: GPL-3.0-or-later
#include "group_frame_style.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "glyphs.h"

namespace laserpic::ui {
namespace {

class GroupFrameStyle : public QProxyStyle {
 public:
  explicit GroupFrameStyle(QStyle* base) : QProxyStyle(base) {
    if (base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
    // The style's own frame picture, baked in when building: reading it from
    // the resources makes Qt look through every image plugin first.
    mFrame = QPixmap::fromImage(groupFramePicture());
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_FrameGroupBox || mFrame.isNull()) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    // Where Fusion puts the frame: below the title, or just below the top
    // edge of a group without title or check box.
    constexpr int kTopMargin = 3;
    int top = kTopMargin;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (!box || box->isCheckable() || !box->title().isEmpty())
      top += qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
    painter->save();
    // Smoothing a stretch of flat parts changes nothing a person can see,
    // but it makes the painter split the work over threads.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), mFrame);
    painter->restore();
  }

 private:
  QPixmap mFrame;
};

}  // namespace

QStyle* groupFrameStyle() {
  static QStyle* style = [] {
    // A style of its own for the proxy to own; the application keeps its.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    auto* proxy = new GroupFrameStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion")));
    proxy->setParent(qApp);
    return proxy;
  }();
  return style;
}

}  // namespace laserpic::ui
