// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include "support/qt_printers.h"

namespace {

// Runs the dialog session with a home and a settings folder of its own and
// lists the files it left there.
QStringList filesLeftBySession(const QStringList& arguments) {
  QTemporaryDir home;
  QProcess session;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  session.setProcessEnvironment(env);
  session.start(LASERPIC_DIALOG_SESSION, arguments);
  EXPECT_TRUE(session.waitForFinished(60000));
  EXPECT_EQ(session.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(session.exitCode(), 0) << session.readAllStandardError().toStdString();
  QStringList files;
  QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(home.path().size() + 1);
  return files;
}

}  // namespace

TEST(SettingsTest, FileDialogsKeepNothingBetweenRuns) {
  // Left to themselves, Qt's file dialogs store their last folder and history.
  EXPECT_FALSE(filesLeftBySession({"--without-setup"}).isEmpty());
  EXPECT_EQ(filesLeftBySession({}), QStringList());
}
