#pragma once

// Runs laserpic-cli (or any program) as a user would and keeps what it said.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace laserpic::clitest {

struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

inline Outcome runProgram(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(-1)) << program.toStdString();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

inline Outcome cli(const QStringList& args) { return runProgram(QStringLiteral(LASERPIC_CLI), args); }

}  // namespace laserpic::clitest
