// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's start-up, in a test program of its own: it changes the
// application's font, which the other window tests must not inherit.
#include <gtest/gtest.h>

#include "shapes/text.h"
#include "ui/app_setup.h"

using namespace laserpic;

// The text window offers the installed outline fonts; the editor lays them
// out itself, while a program without the GUI library has no layout at all.
TEST(AppSetup, EditorLaysOutOutlineFontsItself) {
  const QString family = QStringLiteral("DejaVu Sans");
  EXPECT_FALSE(shapes::textDrawing(QStringLiteral("Лазер"), family).ok);
  ui::setUpApplication();
  const shapes::TextDrawing d = shapes::textDrawing(QStringLiteral("Лазер"), family);
  ASSERT_TRUE(d.ok) << d.error.toStdString();
  EXPECT_FALSE(d.drawing.empty());
  EXPECT_GT(d.capHeight, 0);
}
