// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

#include "ui/form_builders.h"
#include "ui/group_frame_style.h"

using namespace laserpic;

namespace {

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

}  // namespace

// The editor's group boxes look as the application's style draws them,
// titled or not; the frame is stretched without smoothing, which may move a
// pixel by one level at most.
TEST(GroupFrameStyle, DrawsWhatTheApplicationStyleDraws) {
  for (const QString& title : {QStringLiteral("Начальная  фигура "), QString()}) {
    SCOPED_TRACE(title.toStdString());
    QImage shots[2];
    QStyle* styles[2] = {QApplication::style(), ui::groupFrameStyle()};
    for (int i = 0; i < 2; ++i) {
      QGroupBox box(title);
      box.setFont(ui::classicFont(11));
      box.setStyle(styles[i]);
      box.resize(257, 238);
      shots[i] = box.grab().toImage();
    }
    ASSERT_EQ(shots[0].size(), shots[1].size());
    EXPECT_LE(largestDifference(shots[0], shots[1]), 1);
  }
}
