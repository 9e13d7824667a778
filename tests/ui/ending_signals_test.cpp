// SPDX-License-Identifier: GPL-3.0-or-later
// The editor ended by a signal keeps unsaved work for the next start and
// leaves the port free; it runs as a process of its own (ending_session).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "link/frames.h"
#include "link/pty_pair.h"
#include "model/recovery.h"
#include "platform/serial_line.h"
#include "support/qt_printers.h"
#include "support/scoped_environment.h"
#include "support/scripted_prompts.h"
#include "ui/base_form.h"

using namespace laserpic;

namespace {

constexpr int kWatched[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The figure ending_session makes: point i at (i, 255 - i).
bool isSessionFigure(const model::PointArray& x, const model::PointArray& y) {
  for (int i = 0; i < model::kPointCount; ++i)
    if (x[i] != i || y[i] != 255 - i) return false;
  return true;
}

// A running ending_session with its state folder and pseudo-terminal.
class Session {
 public:
  Session(const char* mode, const QString& stateHome, const QString& com2 = {}) {
    std::vector<QByteArray> env{"XDG_STATE_HOME=" + stateHome.toLocal8Bit(),
                                "LASERPIC_COM2=" + com2.toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "XDG_STATE_HOME=", 15) != 0 && std::strncmp(*e, "LASERPIC_COM2=", 14) != 0 &&
          std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A saved figure goes into the state folder's parent.
    QByteArray program(LASERPIC_ENDING_SESSION), argument(mode),
        saved = stateHome.toLocal8Bit() + "/saved.fgr";
    char* argv[] = {program.data(), argument.data(), saved.data(), nullptr};

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &defaults);
    for (const int s : kWatched) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // SIGQUIT dumps core by default: not here.
    struct rlimit core {};
    ::getrlimit(RLIMIT_CORE, &core);
    const struct rlimit noCore { 0, core.rlim_max };
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (posix_spawn(&mPid, argv[0], &files, &attributes, argv, envp.data()) != 0) mPid = -1;
    ::setrlimit(RLIMIT_CORE, &core);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ::close(err[1]);
    mOut = out[0];
    mErr = err[0];
  }
  ~Session() {
    if (mPid > 0 && !mStatus) {
      ::kill(mPid, SIGKILL);
      ::waitpid(mPid, nullptr, 0);
    }
    ::close(mOut);
    ::close(mErr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool started() const { return mPid > 0; }
  pid_t pid() const { return mPid; }

  // Waits for the "ready" line; false when the session ended first.
  bool ready() {
    QByteArray said;
    while (!said.contains("ready\n")) {
      pollfd p{mOut, POLLIN, 0};
      char buffer[64];
      if (::poll(&p, 1, 60000) <= 0) return false;
      const ssize_t n = ::read(mOut, buffer, sizeof buffer);
      if (n <= 0) return false;
      said.append(buffer, int(n));
    }
    return true;
  }

  // Waits for the end; the status as waitpid gives it.
  int end() {
    int status = 0;
    if (::waitpid(mPid, &status, 0) == mPid) mStatus = status;
    return status;
  }

  QString errors() {
    QByteArray all;
    char buffer[512];
    for (ssize_t n; (n = ::read(mErr, buffer, sizeof buffer)) > 0;) all.append(buffer, int(n));
    return QString::fromLocal8Bit(all);
  }

 private:
  pid_t mPid = -1;
  int mOut = -1;
  int mErr = -1;
  std::optional<int> mStatus;
};

QStringList keptFiles(const QString& stateHome) {
  return QDir(stateHome + QStringLiteral("/laserpic")).entryList(QDir::Files);
}

// Each ending signal the editor handles ends it by that signal; unsaved
// work is written to a recovery file that one line on stderr names, and
// the next start offers it. Saved work leaves nothing behind.
TEST(EndingSignals, UnsavedWorkIsKeptAndOfferedAtTheNextStart) {
  const struct {
    int signal;
    const char* mode;
  } cases[] = {{SIGTERM, "unsaved"},
               {SIGHUP, "unsaved"},
               {SIGINT, "unsaved"},
               {SIGQUIT, "unsaved"},
               {SIGTERM, "saved"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + ", " + c.mode);
    QTemporaryDir state;
    Session session(c.mode, state.path());
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(::kill(session.pid(), c.signal), 0);
    const int status = session.end();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    const QString errors = session.errors();
    const QStringList kept = keptFiles(state.path());
    if (std::strcmp(c.mode, "saved") == 0) {
      EXPECT_TRUE(kept.isEmpty()) << kept.join(' ').toStdString();
      EXPECT_FALSE(errors.contains(QStringLiteral("laserpic:"))) << errors.toStdString();
      continue;
    }
    ASSERT_EQ(kept.size(), 1);
    const QString path = state.filePath(QStringLiteral("laserpic/") + kept[0]);
    // Qt may have notes of its own there.
    EXPECT_TRUE(errors.split(QLatin1Char('\n'))
                    .contains(QStringLiteral("laserpic: несохранённая картинка записана в %1").arg(path)))
        << errors.toStdString();

    // The next start: "Да" takes it as unsaved work, and it is not offered again.
    fakes::ScopedEnvironment home("XDG_STATE_HOME", state.path());
    fakes::ScriptedPrompts prompts;
    prompts.answers = {true};
    model::FigureModel figure;
    ui::TBaseForm form(figure);
    ASSERT_TRUE(form.OfferRecovery());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(
        prompts.questions[0].text.startsWith(QStringLiteral("Восстановить несохранённую картинку от ")));
    EXPECT_TRUE(isSessionFigure(figure.PicX, figure.PicY));
    EXPECT_TRUE(model::hasUnsavedChanges(figure));
    EXPECT_TRUE(keptFiles(state.path()).isEmpty());
  }
}

// "Нет" leaves the kept picture for a later start; the latest is offered,
// and one undo after "Да" brings back the figure the editor started with.
TEST(EndingSignals, TheOfferCanWaitAndUndoGoesBack) {
  QTemporaryDir state;
  fakes::ScopedEnvironment home("XDG_STATE_HOME", state.path());
  fakes::ScriptedPrompts prompts;
  model::FigureModel figure;
  ui::TBaseForm form(figure);
  EXPECT_FALSE(form.OfferRecovery());
  EXPECT_TRUE(prompts.questions.empty()) << "nothing kept, nothing asked";

  model::FigureModel older, latest;
  older.PicX.fill(10);
  for (int i = 0; i < model::kPointCount; ++i) latest.PicX[i] = static_cast<std::uint8_t>(i);
  QString reason;
  const QString olderPath = model::writeRecoveryFile(older, &reason);
  ASSERT_FALSE(olderPath.isEmpty()) << reason.toStdString();
  // Kept by a run long ago.
  ASSERT_TRUE(
      QFile::rename(olderPath, state.filePath(QStringLiteral("laserpic/unsaved-20240101-000000-000-1.fgr"))));
  const QString latestPath = model::writeRecoveryFile(latest, &reason);
  const model::PointArray start = figure.PicX;

  prompts.answers = {false};
  EXPECT_FALSE(form.OfferRecovery());
  EXPECT_EQ(figure.PicX, start);
  EXPECT_EQ(keptFiles(state.path()).size(), 2);

  prompts.answers = {true};
  EXPECT_TRUE(form.OfferRecovery());
  EXPECT_EQ(figure.PicX, latest.PicX);
  EXPECT_FALSE(QFile::exists(latestPath));
  EXPECT_EQ(keptFiles(state.path()).size(), 1);
  form.SpeedButtonUndoClick();
  EXPECT_EQ(figure.PicX, start);
}

// Ended in the middle of an upload, the editor leaves the port as others can
// open it: no exclusive mode, no lock file, no flock.
TEST(EndingSignals, AnUploadCutShortLeavesThePortFree) {
  linktest::PtyPair line;
  ASSERT_TRUE(line.ok());
  const int slave = line.slaveFd();
  const QString lockPath = platform::lockFilePath(line.slaveName());
  for (const int signal : kWatched) {
    SCOPED_TRACE(strsignal(signal));
    // A far end that reads nothing: what is sent finds no room and waits.
    line.fillUntilFull();

    QTemporaryDir state;
    Session session("upload", state.path(), line.slaveName());
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.ready());
    int exclusive = 0;
    for (int i = 0; i < 6000 && !exclusive; ++i) {
      QTest::qWait(10);
      ::ioctl(slave, TIOCGEXCL, &exclusive);
    }
    ASSERT_TRUE(exclusive) << "the upload never took the port";

    ASSERT_EQ(::kill(session.pid(), signal), 0);
    const int status = session.end();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    ::ioctl(slave, TIOCGEXCL, &exclusive);
    EXPECT_FALSE(exclusive);
    EXPECT_FALSE(QFile::exists(lockPath));
    const int again = ::open(line.slaveName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(again, 0);
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0) << "the port is still locked";
    ::close(again);
    // The figure it was sending was unsaved: it is kept too.
    EXPECT_EQ(keptFiles(state.path()).size(), 1);
    line.read(1 << 20, 100, 0);
  }
}

}  // namespace
