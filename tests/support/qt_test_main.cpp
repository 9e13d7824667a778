// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Without a chosen platform, Qt uses offscreen, so the tests need no display.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // LASERPIC_TEST_DECODER comes from the build and is used only when the variable is unset or
  // empty.
  if (qEnvironmentVariableIsEmpty("LASERPIC_DECODER")) qputenv("LASERPIC_DECODER", LASERPIC_TEST_DECODER);
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest runs first and removes its own flags from argv before QApplication reads it.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
