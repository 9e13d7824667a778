// SPDX-License-Identifier: GPL-3.0-or-later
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

// `environment` adds NAME=VALUE entries to the test's own environment.
inline Outcome runProgram(const QString& program, const QStringList& args,
                          const QStringList& environment = {}) {
  QProcess p;
  if (!environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& e : environment)
      env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
  }
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(-1)) << program.toStdString();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

inline Outcome cli(const QStringList& args, const QStringList& environment = {}) {
  return runProgram(QStringLiteral(LASERPIC_CLI), args, environment);
}

}  // namespace laserpic::clitest
