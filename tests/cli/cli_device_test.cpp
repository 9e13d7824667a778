// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli upload, program, mode and ports against the two device
// windows: the same picture and settings must put the same bytes on the line.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "cli/run_cli.h"
#include "link/frames.h"
#include "link/pty_pair.h"
#include "model/picture_file.h"
#include "platform/serial_line.h"
#include "support/scripted_prompts.h"
#include "ui/prog_form.h"
#include "ui/radio_group_box.h"
#include "ui/txcom_form.h"

using namespace laserpic;
using clitest::cli;
using clitest::Outcome;
using linktest::PtyPair;
using linktest::ScopedEnv;

namespace {

// A figure whose points all differ, so that any reordering shows.
void fillFigure(model::FigureModel& m) {
  for (int i = 0; i < model::kPointCount; ++i) {
    m.PicX[i] = static_cast<std::uint8_t>(i);
    m.PicY[i] = static_cast<std::uint8_t>((i * 7) % 256);
  }
}

class CliDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(windowLine.ok() && cliLine.ok());
    fillFigure(model);
    picture = dir.filePath(QStringLiteral("star01.fgr"));
    ASSERT_TRUE(model::savePictureFile(model, picture).ok());
  }

  QTemporaryDir dir;
  fakes::ScriptedPrompts prompts;
  PtyPair windowLine;
  PtyPair cliLine;
  ScopedEnv com2{"LASERPIC_COM2", windowLine.slaveName()};
  model::FigureModel model;
  QString picture;
};

TEST_F(CliDeviceTest, UploadSendsWhatTheUploadWindowSends) {
  ui::TTxComForm form{model};
  auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNameFile"));
  auto* invertX = form.findChild<QCheckBox*>(QStringLiteral("CheckBoxInvX"));
  auto* invertY = form.findChild<QCheckBox*>(QStringLiteral("CheckBoxInvY"));
  auto* start = form.findChild<QPushButton*>(QStringLiteral("SpeedButtonBegTx"));
  ASSERT_TRUE(name && invertX && invertY && start);

  const struct {
    const char* label;
    QStringList options;
    QString windowName;  // what the window shows after opening the file, or what was typed
    bool invertX, invertY;
  } cases[] = {
      {"as the window starts", {}, QStringLiteral("star01"), true, true},
      {"own name, X kept", {"--name", "Laser", "--no-invert-x"}, QStringLiteral("Laser"), false, true},
      {"neither inverted", {"--no-invert-x", "--no-invert-y"}, QStringLiteral("star01"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    model.PicName = model::pictureNameFromPath(picture);
    form.show();
    form.FormActivate();
    name->setText(c.windowName);
    invertX->setChecked(c.invertX);
    invertY->setChecked(c.invertY);
    QTest::mouseClick(start, Qt::LeftButton);
    const QByteArray fromWindow = windowLine.read(link::kUploadSize);
    ASSERT_EQ(fromWindow.size(), link::kUploadSize);

    const Outcome r = cli(QStringList{"upload", picture, "--port", cliLine.slaveName()} + c.options);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(cliLine.read(link::kUploadSize).toHex(), fromWindow.toHex());
    // The log the window shows, ending in the count that went out.
    EXPECT_TRUE(r.out.contains(QStringLiteral("всего отправлено 533 байт"))) << r.out.toStdString();
  }
}

TEST_F(CliDeviceTest, ProgramAndModeSendWhatTheProgramWindowSends) {
  ui::TProgForm form;
  auto* ports = form.findChild<ui::RadioGroupBox*>(QStringLiteral("RadioGroupTx"));
  ASSERT_TRUE(ports);
  ports->setItemIndex(1);
  const struct {
    const char* button;
    QStringList args;
  } cases[] = {
      {"SpeedButton1", {"program", "1"}},      {"SpeedButton8", {"program", "8"}},
      {"SpeedButtonHand", {"mode", "hand"}},   {"SpeedButtonAvto", {"mode", "auto"}},
      {"SpeedButtonSound", {"mode", "sound"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    auto* button = form.findChild<QToolButton*>(QString::fromLatin1(c.button));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    const QByteArray fromWindow = windowLine.read(link::kCommandFrameSize);
    ASSERT_EQ(fromWindow.size(), link::kCommandFrameSize);

    // com2 maps to the same device as the window's "Com2".
    const Outcome r = cli(c.args + QStringList{"--port", "COM2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(windowLine.read(link::kCommandFrameSize).toHex(), fromWindow.toHex());
    std::optional<termios> settings = windowLine.lineSettings();
    ASSERT_TRUE(settings);
  }
}

// Russian names reach the device in Latin letters; the tool says the name as
// sent, and the log shows it.
TEST_F(CliDeviceTest, UploadSendsTheNameTransliterated) {
  const QString russian = dir.filePath(QStringLiteral("ЛучЦентр.fgr"));
  ASSERT_TRUE(QFile::copy(picture, russian));
  const struct {
    const char* label;
    QStringList args;
    const char* sent;
  } cases[] = {
      {"chosen", {"upload", picture, "--name", "ЛучШоу"}, "LuchShou"},
      {"chosen, short", {"upload", picture, "--name=Шар"}, "Shar"},
      // A name from the file is cut to eight, as ever.
      {"from the file", {"upload", russian}, "LuchCent"},
      {"ASCII from the file", {"upload", picture}, "star01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome r = cli(c.args + QStringList{"--port", cliLine.slaveName()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray wire = cliLine.read(link::kUploadSize);
    ASSERT_EQ(wire.size(), link::kUploadSize);
    EXPECT_EQ(wire.mid(9, 8), QByteArray(c.sent).leftJustified(8, ' '));
    const QString sent = QString::fromLatin1(c.sent);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("имя в устройстве: %1\n").arg(sent))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Имя картинки: %1 ").arg(sent))) << r.out.toStdString();
  }
}

// A chosen name that does not fit after transliteration, or characters the
// device cannot take, are a wrong command line: nothing goes out.
TEST_F(CliDeviceTest, NamesTheDeviceCannotStoreAreRefused) {
  const QString odd = dir.filePath(QStringLiteral("№1.fgr"));
  ASSERT_TRUE(QFile::copy(picture, odd));
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{"upload", picture, "--name", "ЛучЦентр"}, "передаётся как «LuchCentr»: это длиннее 8 знаков"},
      {{"upload", picture, "--name", "LaserShow"}, "передаётся как «LaserShow»: это длиннее 8 знаков"},
      {{"upload", picture, "--name", "Étoile"}, "не примет: «É»"},
      {{"upload", odd}, "не примет: «№». "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Outcome r = cli(c.args + QStringList{"--port", cliLine.slaveName()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("laserpic-cli upload: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(cliLine.read(1, 100, 0).isEmpty());
  }
}

// A file, a fifo or a device that is no line: our words, not the system's,
// and nothing is written to it or waited for.
TEST_F(CliDeviceTest, APortThatIsNoSerialLineIsNamedSo) {
  const QString file = dir.filePath(QStringLiteral("notes.txt"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString fifo = dir.filePath(QStringLiteral("line.fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString linkToFifo = dir.filePath(QStringLiteral("ttyFake"));
  ASSERT_TRUE(QFile::link(fifo, linkToFifo));
  for (const QString& port : {file, fifo, linkToFifo, QStringLiteral("/dev/null")}) {
    for (const QStringList& args : {QStringList{"upload", picture}, QStringList{"mode", "auto"}}) {
      SCOPED_TRACE((args[0] + " to " + port).toStdString());
      const Outcome r = cli(args + QStringList{"--port", port});
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_TRUE(r.err.endsWith(
          QStringLiteral("%1: Не могу открыть порт\n%1: это не последовательный порт\n").arg(port)))
          << r.err.toStdString();
    }
  }
  EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(CliDeviceTest, FailuresSayHowManyBytesWentOutAndExitWith1) {
  // A port that is not there sends nothing.
  const Outcome missing = cli({"upload", picture, "--port", "/dev/laserpic-no-such-port"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, QStringLiteral("laserpic-cli: /dev/laserpic-no-such-port: Не могу открыть порт\n"
                                        "/dev/laserpic-no-such-port: нет такого устройства\n"));

  const struct {
    const char* line;
    int most;  // bytes that can have gone out
  } cases[] = {
      // The adapter goes away while the bytes are on their way; a
      // pseudo-terminal never shows a filled queue, so none is confirmed.
      {"drain", 0},
      {"write", 100},  // the line takes 100 bytes, then no more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome r = cli({"upload", picture, "--port", cliLine.slaveName()},
                          {QStringLiteral("LD_PRELOAD=" LASERPIC_FAILING_LINE_SHIM),
                           QStringLiteral("LASERPIC_TEST_LINE=") + QLatin1String(c.line),
                           QStringLiteral("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0")});
    EXPECT_EQ(r.exitCode, 1);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("отправлено (\\d+) байт из 533")).match(r.err);
    ASSERT_TRUE(m.hasMatch()) << r.err.toStdString();
    EXPECT_LE(m.captured(1).toInt(), c.most);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1);
    // The log's last line gives the same count.
    EXPECT_TRUE(r.out.contains(QStringLiteral("всего отправлено %1 байт").arg(m.captured(1))))
        << r.out.toStdString();
    cliLine.read(link::kUploadSize, 200);
  }
}

// The signals that end the tool by default and that it can catch.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

// Starts laserpic-cli with default signal handling, its output thrown away
// unless `out` names a descriptor for it.
pid_t spawnCli(const QStringList& args, const QString& com1, int out = -1) {
  std::vector<QByteArray> argBytes{QByteArrayLiteral(LASERPIC_CLI)};
  for (const QString& a : args) argBytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& a : argBytes) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> envBytes{"LASERPIC_COM1=" + com1.toLocal8Bit()};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LASERPIC_COM1=", 14) != 0) envBytes.emplace_back(*e);
  std::vector<char*> envp;
  for (QByteArray& e : envBytes) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&files, out, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t handled;
  sigemptyset(&handled);
  posix_spawnattr_setsigmask(&attributes, &handled);
  for (const int s : kEndingSignals) sigaddset(&handled, s);
  posix_spawnattr_setsigdefault(&attributes, &handled);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Killed mid-upload, the tool must leave the port as others can open it:
// exclusive mode would otherwise outlive it on a pseudo-terminal or bridge.
TEST_F(CliDeviceTest, SignalMidUploadLeavesThePortFreeAndEndsByThatSignal) {
  const int slave = cliLine.slaveFd();
  const QString lockPath = platform::lockFilePath(cliLine.slaveName());
  // QUIT, XCPU and XFSZ dump core by default: not here.
  struct rlimit core {};
  ::getrlimit(RLIMIT_CORE, &core);
  const struct rlimit noCore { 0, core.rlim_max };
  ::setrlimit(RLIMIT_CORE, &noCore);
  for (const int signal : kEndingSignals) {
    SCOPED_TRACE(strsignal(signal));
    // A far end that reads nothing: what is sent finds no room and waits.
    cliLine.fillUntilFull();

    const pid_t child = spawnCli({"upload", picture, "--port", "com1"}, cliLine.slaveName());
    ASSERT_GT(child, 0);
    // The port is the tool's once it is in exclusive mode.
    int exclusive = 0;
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 2000 && !exclusive && !ended; ++i) {
      QTest::qSleep(10);
      ::ioctl(slave, TIOCGEXCL, &exclusive);
      ended = ::waitpid(child, &status, WNOHANG) == child;
    }
    ASSERT_FALSE(ended) << "the upload ended before it could be interrupted: " << status;
    ASSERT_TRUE(exclusive);
    EXPECT_EQ(platform::lockFileHolder([&] {
                QFile f(lockPath);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
              }()),
              child);

    ASSERT_EQ(::kill(child, signal), 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    ::ioctl(slave, TIOCGEXCL, &exclusive);
    EXPECT_FALSE(exclusive);
    EXPECT_FALSE(QFile::exists(lockPath));
    const int again = ::open(cliLine.slaveName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(again, 0);
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0) << "the port is still locked";
    ::close(again);
    cliLine.read(1 << 20, 100, 0);
  }
  ::setrlimit(RLIMIT_CORE, &core);
  // And the next upload goes through.
  const Outcome r = cli({"upload", picture, "--port", cliLine.slaveName()});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// A reader of the log that is gone (`upload … | head -0`) does not make a
// transfer the device got a failure.
TEST_F(CliDeviceTest, AClosedOutputDoesNotFailAGoodUpload) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ::close(pipe[0]);
  const pid_t child = spawnCli({"upload", picture, "--port", "com1"}, cliLine.slaveName(), pipe[1]);
  ::close(pipe[1]);
  ASSERT_GT(child, 0);
  EXPECT_EQ(cliLine.read(link::kUploadSize).size(), link::kUploadSize);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(CliDeviceTest, AStillBeamIsRefusedUnlessAllowed) {
  model::FigureModel still;
  model::clearFigure(still);  // the start figure: every point on the centre
  const QString stillPicture = dir.filePath(QStringLiteral("still.fgr"));
  ASSERT_TRUE(model::savePictureFile(still, stillPicture).ok());

  const Outcome refused = cli({"upload", stillPicture, "--port", cliLine.slaveName()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(
      refused.err.contains(QStringLiteral("Луч почти неподвижен: это опасно для глаз. Всё равно передать?")))
      << refused.err.toStdString();
  EXPECT_TRUE(cliLine.read(1, 100, 0).isEmpty());

  // Allowed, it sends what the window sends after "Да".
  still.PicName = model::pictureNameFromPath(stillPicture);
  ui::TTxComForm form{still};
  form.show();
  form.FormActivate();
  prompts.answers = {true};
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("SpeedButtonBegTx")), Qt::LeftButton);
  ASSERT_EQ(prompts.questions.size(), 1u);
  const QByteArray fromWindow = windowLine.read(link::kUploadSize);
  ASSERT_EQ(fromWindow.size(), link::kUploadSize);
  const Outcome allowed = cli({"upload", stillPicture, "--port", cliLine.slaveName(), "--allow-still-beam"});
  EXPECT_EQ(allowed.exitCode, 0) << allowed.err.toStdString();
  EXPECT_EQ(cliLine.read(link::kUploadSize).toHex(), fromWindow.toHex());
}

TEST_F(CliDeviceTest, WrongCommandLinesExitWith2AndSendNothing) {
  const QList<QStringList> lines = {
      {"upload", picture},                              // no port
      {"upload", "--port", cliLine.slaveName()},        // no picture
      {"upload", "picture.png", "--port", "com1"},      // not a figure file
      {"program", "9", "--port", cliLine.slaveName()},  // no such program
      {"program", "two", "--port", cliLine.slaveName()},
      {"mode", "loud", "--port", cliLine.slaveName()},
      {"ports", "extra"},
  };
  for (const QStringList& args : lines) {
    SCOPED_TRACE(args.join(' ').toStdString());
    EXPECT_EQ(cli(args).exitCode, 2);
  }
  EXPECT_TRUE(cliLine.read(1, 100, 0).isEmpty());
}

TEST_F(CliDeviceTest, PortsListsOnePortALine) {
  const Outcome r = cli({"ports"});
  EXPECT_EQ(r.exitCode, 0);
  for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    EXPECT_TRUE(line.startsWith(QLatin1Char('/')) && line.contains(QLatin1Char('\t'))) << line.toStdString();
}

}  // namespace
