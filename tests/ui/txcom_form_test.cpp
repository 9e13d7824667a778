// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <optional>

#include "link/fake_port.h"
#include "link/frames.h"
#include "link/pty_pair.h"
#include "support/controls.h"
#include "support/scripted_prompts.h"
#include "ui/radio_group_box.h"
#include "ui/txcom_form.h"

using namespace laserpic;
using linktest::PtyPair;
using linktest::ScopedEnv;

namespace {

// Path given to LASERPIC_COM1 by default; the port test expects opening it to fail, with this path
// quoted in the warning.
const QString kNoPort = QStringLiteral("/dev/laserpic-no-such-port");

// Point 0 and point 255 stand out; all others are (0, 255).
void fillFigure(model::FigureModel& m) {
  // Both fills run before the two special points are set, so points 1 to 254 end up at (0, 255)
  // and only points 0 and 255 differ.
  m.PicX.fill(0);
  m.PicY.fill(255);
  m.PicX[0] = 127;
  m.PicY[0] = 128;
  m.PicX[255] = 10;
  m.PicY[255] = 200;
  // Six characters, within the device's eight-byte name field; the first upload case expects this
  // name in the log as sent.
  m.PicName = QStringLiteral("star01");
}

// The 533 bytes of an upload of that figure: the name's eight bytes, then
// point 0, points 1 to 254 and point 255 as sent, all in hex.
QByteArray uploadOfFigure(const char* name, const char* first, const char* middle, const char* last) {
  // Count traced: 9 header bytes, 8 name bytes, one separator, 2 for point 0, 127 middle pairs
  // (254), one marker, another 254, 2 for point 255 and 2 closing bytes make 533, the size the
  // upload test reads back.
  const QByteArray mid = QByteArray::fromHex(middle);
  return QByteArray::fromHex("00 0102030405060708") + QByteArray::fromHex(name) + QByteArray::fromHex("ff") +
         QByteArray::fromHex(first) + mid.repeated(127) + QByteArray::fromHex("fe") + mid.repeated(127) +
         QByteArray::fromHex(last) + QByteArray::fromHex("0178");
}

// The upload window's controls, reached by their names.
struct TxComControls {
  QLineEdit* name = nullptr;
  QCheckBox* closeAfter = nullptr;
  QCheckBox* invertX = nullptr;
  QCheckBox* invertY = nullptr;
  ui::RadioGroupBox* ports = nullptr;
  QRadioButton* com2 = nullptr;
  QToolButton* otherPort = nullptr;
  QPushButton* start = nullptr;
  QPushButton* status = nullptr;
  QPlainTextEdit* log = nullptr;
  QProgressBar* progress = nullptr;

  // Fails if any control is missing or of another type; the fixture asserts on the result, so no
  // test dereferences a null control. The names must match the form's object names exactly.
  bool find(const QWidget& w) {
    name = w.findChild<QLineEdit*>(QStringLiteral("EditNameFile"));
    closeAfter = w.findChild<QCheckBox*>(QStringLiteral("CheckBoxClose"));
    invertX = w.findChild<QCheckBox*>(QStringLiteral("CheckBoxInvX"));
    invertY = w.findChild<QCheckBox*>(QStringLiteral("CheckBoxInvY"));
    ports = w.findChild<ui::RadioGroupBox*>(QStringLiteral("RadioGroupTx"));
    com2 = w.findChild<QRadioButton*>(QStringLiteral("RadioGroupTx1"));
    otherPort = w.findChild<QToolButton*>(QStringLiteral("SpeedButtonOtherPort"));
    start = w.findChild<QPushButton*>(QStringLiteral("SpeedButtonBegTx"));
    status = w.findChild<QPushButton*>(QStringLiteral("SpeedButtonTabl"));
    log = w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    progress = w.findChild<QProgressBar*>(QStringLiteral("Animate"));
    return name && closeAfter && invertX && invertY && ports && com2 && otherPort && start && status && log &&
           progress;
  }

  // Splits on newlines with empty parts kept, so an empty log gives one empty line and the
  // five-line check counts lines exactly as written.
  QStringList logLines() const { return log->toPlainText().split(QLatin1Char('\n')); }
};

class TxComFormTest : public ::testing::Test {
 protected:
  // The constructor body runs after every member, the form included, is built; the figure is
  // filled here, and SetUp's FormActivate then reads it.
  TxComFormTest() { fillFigure(model); }
  void SetUp() override {
    // Without the pseudo-terminal no upload on Com2 can be read back, so the test stops here.
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(c.find(form));
    // Called directly, before showing, so each test starts with the log and name field in their
    // activated state.
    form.FormActivate();
    form.show();
  }

  // Closing and opening the window again, as the editor does.
  void reopen() {
    // Hiding and showing again is what makes the form take the port list anew, as the port-list
    // tests rely on.
    form.hide();
    form.show();
  }

  // Members are built in declaration order and destroyed in reverse, so the prompts, environment
  // variables and port list exist before the form and outlive it.
  fakes::ScriptedPrompts prompts;
  PtyPair pty;
  ScopedEnv com1{"LASERPIC_COM1", kNoPort};
  // Com2 names the pty's slave side, so an upload on item index 1 can be read back from pty.
  ScopedEnv com2{"LASERPIC_COM2", pty.slaveName()};
  linktest::ScopedPortList portList;
  model::FigureModel model;
  ui::TTxComForm form{model};
  TxComControls c;
};

TEST_F(TxComFormTest, StartsWithTheDesignSettings) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Загрузка картинки лазера"));
  EXPECT_EQ(form.size(), QSize(548, 71));
  EXPECT_TRUE(c.closeAfter->isChecked());
  EXPECT_TRUE(c.invertX->isChecked());
  EXPECT_TRUE(c.invertY->isChecked());
  // Index 1 is Com2; the upload cases map index 0 to Com1 and any other to Com2.
  EXPECT_EQ(c.ports->ItemIndex(), 1);
  EXPECT_EQ(c.ports->geometry(), QRect(184, 30, 113, 28));
  EXPECT_TRUE(c.progress->isHidden());
  EXPECT_EQ(c.status->text(), QStringLiteral("Открыть Окно статуса"));
}

TEST_F(TxComFormTest, ActivationResetsTheLogAndTakesTheWholeName) {
  form.hide();
  c.log->setPlainText(QStringLiteral("old log"));
  c.name->setText(QStringLiteral("typed"));
  model.PicName = QStringLiteral("ABCDEFGHIJK");
  form.show();
  // Activation through the window system, not a direct FormActivate call, so the real activation
  // path resets the log and refills the name.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(c.log->toPlainText(), QStringLiteral(" Waiting... "));
  // The eleven-character model name is taken whole, not cut to eight.
  EXPECT_EQ(c.name->text(), QStringLiteral("ABCDEFGHIJK"));
}

TEST_F(TxComFormTest, TypingStopsAtEightCharactersButALongNameCanShrink) {
  const struct {
    const char* picName;
    const char* typed;
    const char* expected;
  } cases[] = {
      {"AB", "CDEFGHIJ", "ABCDEFGH"},
      {"ABCDEFGHIJK", "x", "ABCDEFGHIJK"},
  };
  // Case one: "AB" plus eight typed letters stops at eight, so only six of them land. Case two: an
  // eleven-character name is kept, and the typed "x" is refused.
  for (const auto& k : cases) {
    model.PicName = QString::fromLatin1(k.picName);
    form.FormActivate();
    QTest::keyClicks(c.name, QString::fromLatin1(k.typed));
    EXPECT_EQ(c.name->text(), QString::fromLatin1(k.expected)) << k.picName;
  }
  // The field still holds "ABCDEFGHIJK" from case two; one Backspace leaves ten characters, still
  // over eight, so "x" is refused again: a long name can only shrink.
  QTest::keyClick(c.name, Qt::Key_Backspace);
  QTest::keyClicks(c.name, QStringLiteral("x"));
  EXPECT_EQ(c.name->text(), QStringLiteral("ABCDEFGHIJ"));
}

TEST_F(TxComFormTest, UploadSendsThe533BytesWithItsLineSettingsAndWritesTheLog) {
  PtyPair first;
  ASSERT_TRUE(first.ok());
  // For this test only, Com1 names a second pty, so index 0 can be read back too.
  ScopedEnv com1Here{"LASERPIC_COM1", first.slaveName()};
  const struct {
    const char* label;
    int itemIndex;
    bool invertX, invertY, closeAfter;
    QString name;
    QString sent;  // the name as the device stores it
    QByteArray wire;
  } cases[] = {
      {"Com2, both inverted, closes", 1, true, true, true, QStringLiteral("star01"), QStringLiteral("star01"),
       uploadOfFigure("7374617230312020", "807f", "fd02", "f537")},
      // Russian letters go out in Latin ones; a name from the file is cut.
      {"Com1, none inverted, stays", 0, false, false, false, QStringLiteral("Длинное имя"),
       QStringLiteral("Dlinnoe "), uploadOfFigure("446c696e6e6f6520", "7f80", "02fd", "0ac8")},
      {"Com2, X only", 1, true, false, false, QString(), QString(),
       uploadOfFigure("2020202020202020", "8080", "fdfd", "f5c8")},
  };
  for (const auto& k : cases) {
    // Index 0 writes to the Com1 pty, any other index to the Com2 one.
    PtyPair& line = k.itemIndex == 0 ? first : pty;
    // Shown and activated each round: case one closes the window, and activation clears the log,
    // so each case's log holds only its own five lines.
    form.show();
    form.FormActivate();
    c.name->setText(k.name);
    c.ports->setItemIndex(k.itemIndex);
    c.invertX->setChecked(k.invertX);
    c.invertY->setChecked(k.invertY);
    c.closeAfter->setChecked(k.closeAfter);

    std::optional<termios> during;
    bool closeOptionHidden = false;
    // A progress tick is taken as a sign that the transfer runs, so the line's termios is sampled
    // at the first tick, while the port is open with the settings in use; the close option must be
    // hidden while the progress bar shows.
    const auto watch = QObject::connect(c.progress, &QProgressBar::valueChanged, [&] {
      if (!during) during = line.lineSettings();
      closeOptionHidden = c.closeAfter->isHidden() && !c.progress->isHidden();
    });
    // The checks below run right after the click returns, so by then the upload has finished and
    // the window may already be closed.
    QTest::mouseClick(c.start, Qt::LeftButton);
    QObject::disconnect(watch);

    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(line.read(link::kUploadSize).toHex(), k.wire.toHex()) << k.label;
    ASSERT_TRUE(during.has_value()) << k.label;
    const linktest::LineSettings s = linktest::describe(*during);
    // The line must run at 1200 baud, 8 data bits, no parity, one stop bit, with no flow control
    // of either kind.
    EXPECT_TRUE(s.baud1200 && s.eightBits && !s.parity && !s.twoStopBits) << k.label;
    EXPECT_FALSE(s.hardwareFlow || s.softwareFlow) << k.label;

    // A good upload raises no message.
    EXPECT_TRUE(prompts.messageTexts().isEmpty()) << k.label;
    EXPECT_TRUE(closeOptionHidden) << k.label;
    EXPECT_TRUE(c.progress->isHidden()) << k.label;
    EXPECT_FALSE(c.closeAfter->isHidden()) << k.label;
    // The window closes after a good upload only when the close option is checked.
    EXPECT_EQ(form.isVisible(), !k.closeAfter) << k.label;

    const QStringList log = c.logLines();
    ASSERT_EQ(log.size(), 5) << k.label;
    EXPECT_TRUE(log[0].contains(QStringLiteral("    Имя картинки: ") + k.sent + QStringLiteral("      ")))
        << log[0].toStdString();
    EXPECT_EQ(log[4], QStringLiteral("  CRC =     всего отправлено 533 байт ")) << k.label;
  }
}

// Types as a keyboard does, each character a key event carrying its text
// (QTest::keyClicks carries Latin-1 only).
void typeInto(QWidget* field, const QString& text) {
  // Each character goes as one click carrying its text, so the field gets Cyrillic and accented
  // letters and applies its own input limits as for real typing.
  for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), {});
}

// Beside the field, the name as the device will store it, updated while
// typing: a name from the file cut to eight, a typed one whole.
TEST_F(TxComFormTest, TheNameAsSentIsShownBesideTheField) {
  // Label found by its object name; it shows the name in the form the device will store it.
  auto* shown = fakes::control<QLabel>(form, "LabelNameSent");
  // The design's controls keep their places and texts.
  EXPECT_EQ(fakes::control<QLabel>(form, "Label1")->text(), QStringLiteral("Только латинские символы"));
  EXPECT_EQ(c.name->geometry(), QRect(8, 35, 161, 24));
  EXPECT_EQ(form.size(), QSize(548, 71));
  // The label may overlap no visible direct child; the progress bar is exempt because it appears
  // only during a transfer.
  const QRect place = shown->geometry();
  for (const QWidget* other : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == shown || other->objectName() == QStringLiteral("Animate") || other->isHidden()) continue;
    EXPECT_FALSE(place.intersects(other->geometry())) << other->objectName().toStdString();
  }

  // A refused name shows in a colour other than the window's text colour.
  const QColor plain = form.palette().color(QPalette::WindowText);
  const struct {
    const char* picName;
    const char* typed;
    const char* shown;
    bool refused;
  } cases[] = {
      {"star01", "", "star01", false},     {"ЛучЦентр", "", "LuchCent", false}, {"", "Шар", "Shar", false},
      {"", "ЛучЦентр", "LuchCentr", true}, {"", "Étoile", "Étoile", true},
  };
  // From the file, "ЛучЦентр" becomes "LuchCent" (cut to eight) and is accepted; typed, it shows
  // whole as "LuchCentr" and is refused as too long; "Étoile" is refused for a letter the device
  // will not take.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    model.PicName = QString::fromUtf8(k.picName);
    // Activation resets the field from the model, so typed text follows the file name, or is alone
    // when that is empty.
    form.FormActivate();
    typeInto(c.name, QString::fromUtf8(k.typed));
    EXPECT_EQ(shown->text(), QStringLiteral("в устройстве: ") + QString::fromUtf8(k.shown));
    EXPECT_EQ(shown->palette().color(QPalette::WindowText) != plain, k.refused);
  }
}

// What the device cannot store is refused before anything is sent, and the
// typed name stays to be mended.
TEST_F(TxComFormTest, ANameTheDeviceCannotStoreIsRefused) {
  const struct {
    const char* typed;
    const char* says;
  } cases[] = {
      {"ЛучЦентр", "Имя картинки передаётся как «LuchCentr»: это длиннее 8 знаков"},
      {"Étoile", "В имени картинки есть знаки, которых устройство не примет: «É»."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    // Cleared each round so that exactly one message is expected per case.
    prompts.messages.clear();
    // An empty model name leaves only the typed text in the field.
    model.PicName = QString();
    form.FormActivate();
    typeInto(c.name, QString::fromUtf8(k.typed));
    QTest::mouseClick(c.start, Qt::LeftButton);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(QString::fromUtf8(k.says)))
        << prompts.messages[0].text.toStdString();
    EXPECT_TRUE(prompts.allWarnings());
    EXPECT_EQ(c.name->text(), QString::fromUtf8(k.typed));
    EXPECT_EQ(c.log->toPlainText(), QStringLiteral(" Waiting... "));
    // A short read that finds no byte shows nothing went out on Com2.
    EXPECT_TRUE(pty.read(1, 50).isEmpty());
  }
  // Shortened, it goes out.
  c.name->selectAll();
  typeInto(c.name, QStringLiteral("Луч"));
  ASSERT_EQ(c.name->text(), QStringLiteral("Луч"));
  QTest::mouseClick(c.start, Qt::LeftButton);
  // Bytes 9 to 16 are the name field after the 9-byte header: "Luch" followed by four spaces.
  EXPECT_EQ(pty.read(link::kUploadSize).mid(9, 8), QByteArray("Luch    "));
  // Still only the warning from the last loop case; the shortened name raised none.
  EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(TxComFormTest, PortThatCannotOpenWarnsAndChangesNothingElse) {
  c.ports->setItemIndex(0);  // Com1 names no device here
  QTest::mouseClick(c.start, Qt::LeftButton);
  // The headline as it always was, then where and why.
  EXPECT_EQ(prompts.messageTexts(),
            QStringList{QStringLiteral("Не могу открыть порт\n%1: нет такого устройства").arg(kNoPort)});
  // The failure is shown as a warning, not as plain information.
  EXPECT_TRUE(prompts.allWarnings());
  EXPECT_EQ(c.log->toPlainText(), QStringLiteral(" Waiting... "));
  EXPECT_TRUE(c.progress->isHidden());
  EXPECT_FALSE(c.closeAfter->isHidden());
  EXPECT_TRUE(form.isVisible());
  // A failed open sends nothing on Com2 either.
  EXPECT_TRUE(pty.read(1, 50).isEmpty());

  // The other port can be tried at once.
  c.ports->setItemIndex(1);
  QTest::mouseClick(c.start, Qt::LeftButton);
  EXPECT_EQ(pty.read(link::kUploadSize).size(), link::kUploadSize);
  // The retry adds no message to the one from the failed open.
  EXPECT_EQ(prompts.messageTexts().size(), 1);
}

TEST_F(TxComFormTest, NothingChosenInThePortGroupMeansCom2) {
  // Minus one means no radio button is checked; the upload must still reach the Com2 pty.
  c.ports->setItemIndex(-1);
  ASSERT_EQ(c.ports->ItemIndex(), -1);
  QTest::mouseClick(c.start, Qt::LeftButton);
  EXPECT_EQ(pty.read(link::kUploadSize).size(), link::kUploadSize);
}

TEST_F(TxComFormTest, WindowTakesNoInputDuringTheTransfer) {
  // Unchecked so that visibility after the transfer shows whether the close() inside the slot took
  // effect.
  c.closeAfter->setChecked(false);
  const QString name = c.name->text();
  bool triedDuring = false;
  // At the first progress tick only, the slot tries a checkbox click, typing, a second start and
  // closing; the flag stops it running again on later ticks, including any the nested start click
  // could cause.
  const auto watch = QObject::connect(c.progress, &QProgressBar::valueChanged, [&] {
    if (triedDuring) return;
    triedDuring = true;
    QTest::mouseClick(c.invertX, Qt::LeftButton);
    QTest::keyClicks(c.name, QStringLiteral("zz"));
    QTest::mouseClick(c.start, Qt::LeftButton);
    form.close();
  });
  QTest::mouseClick(c.start, Qt::LeftButton);
  QObject::disconnect(watch);

  ASSERT_TRUE(triedDuring);
  // Still checked: the click made during the transfer changed nothing.
  EXPECT_TRUE(c.invertX->isChecked());
  EXPECT_EQ(c.name->text(), name);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(pty.read(link::kUploadSize, 2000, 300).size(), link::kUploadSize);  // one upload only

  QTest::mouseClick(c.invertX, Qt::LeftButton);  // input is back afterwards
  EXPECT_FALSE(c.invertX->isChecked());
}

TEST_F(TxComFormTest, AStillBeamIsSentOnlyAfterYes) {
  c.closeAfter->setChecked(false);
  const QString question = QStringLiteral("Луч почти неподвижен: это опасно для глаз. Всё равно передать?");
  // The start figure: every point on the centre.
  model::clearFigure(model);
  const struct {
    const char* label;
    bool answer;
    qsizetype sent;
  } cases[] = {
      {"no", false, 0},
      {"yes", true, link::kUploadSize},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    prompts.questions.clear();
    // One scripted answer per round; the question must be asked on each click.
    prompts.answers = {k.answer};
    QTest::mouseClick(c.start, Qt::LeftButton);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, question);
    // For "no", a short read expects nothing; for "yes", a longer wait collects all 533 bytes.
    EXPECT_EQ(pty.read(link::kUploadSize, k.sent ? 2000 : 50).size(), k.sent);
  }

  // A circle moves the beam enough: no question.
  for (int i = 0; i < model::kPointCount; ++i) {
    // Radius 60 about 127: point 0 lies at (187, 127) and point 64 at (127, 187), so the beam
    // moves enough to skip the question.
    model.PicX[size_t(i)] = static_cast<std::uint8_t>(std::lround(127 + 60 * std::cos(2 * M_PI * i / 256)));
    model.PicY[size_t(i)] = static_cast<std::uint8_t>(std::lround(127 + 60 * std::sin(2 * M_PI * i / 256)));
  }
  prompts.questions.clear();
  QTest::mouseClick(c.start, Qt::LeftButton);
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_EQ(pty.read(link::kUploadSize).size(), link::kUploadSize);
}

// The question box, closing, activates the window again, as a real one does.
class ActivatingPrompts : public fakes::ScriptedPrompts {
 public:
  explicit ActivatingPrompts(QWidget* window) : mWindow(window) {}
  // Gives the scripted answer, then sends WindowActivate to the form before returning, so the
  // form's activation handling runs while the start click is still being handled.
  bool askYesNo(QWidget* parent, ui::PromptIcon icon, const QString& title, const QString& text) override {
    const bool answer = ScriptedPrompts::askYesNo(parent, icon, title, text);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(mWindow, &activate);
    return answer;
  }

 private:
  QWidget* mWindow;
};

TEST_F(TxComFormTest, TheStillBeamQuestionKeepsTheTypedName) {
  ActivatingPrompts asking(&form);
  model::clearFigure(model);
  c.name->setText(QStringLiteral("Typed"));
  QTest::mouseClick(c.start, Qt::LeftButton);
  ASSERT_EQ(asking.questions.size(), 1u);
  // The activation during the question must not refill the field from the model.
  EXPECT_EQ(c.name->text(), QStringLiteral("Typed"));
  EXPECT_TRUE(pty.read(1, 50).isEmpty());
}

// The real question box: Enter alone must not send.
TEST(StillBeamQuestion, NoIsTheDefaultAnswer) {
  QString defaultText;
  // Zero delay runs the lambda once the modal box's own event loop is running; it records the
  // default button's text and presses Return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (box->defaultButton()) defaultText = box->defaultButton()->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Return presses the default button, so the call must come back with false.
  EXPECT_FALSE(ui::prompts().askYesNoDefaultNo(nullptr, ui::PromptIcon::Warning, QStringLiteral("t"),
                                               QStringLiteral("q")));
  EXPECT_EQ(defaultText, QStringLiteral("Нет"));
}

TEST_F(TxComFormTest, StatusButtonOpensAndClosesTheLogArea) {
  QTest::mouseClick(c.status, Qt::LeftButton);
  // Opened, the frame grows to 730 by 415 and the log becomes visible.
  EXPECT_EQ(form.frameGeometry().size(), QSize(730, 415));
  EXPECT_EQ(c.status->text(), QStringLiteral("Закрыть Окно статуса"));
  EXPECT_TRUE(c.log->visibleRegion().boundingRect().height() > 0);

  QTest::mouseClick(c.status, Qt::LeftButton);
  // Closed, the frame shrinks to 460 by 92.
  EXPECT_EQ(form.frameGeometry().size(), QSize(460, 92));
  EXPECT_EQ(c.status->text(), QStringLiteral("Открыть Окно статуса"));
  EXPECT_GT(c.invertX->x(), form.width() - 10);  // the inversion boxes now lie outside
  // The other port stays within reach, also inside a window frame 4 pixels wide.
  EXPECT_LT(c.otherPort->geometry().right(), 460 - 2 * 4);

  // The size outlives closing and opening the window.
  form.hide();
  form.show();
  // The closed size is kept when the window is hidden and shown again.
  EXPECT_EQ(form.frameGeometry().size(), QSize(460, 92));
}

TEST_F(TxComFormTest, OtherPortIsChosenFromTheListAndKeptUntilCom1OrCom2IsChosen) {
  PtyPair chosen;
  ASSERT_TRUE(chosen.ok());
  *portList.ports = {{QStringLiteral("/dev/ttyS0"), QStringLiteral("ttyS0"), {}, {}},
                     {chosen.slaveName(), QStringLiteral("pts-test"), QStringLiteral("Тестовая линия"), {}}};
  // The list is taken only when the window opens, so the form is reopened after the list is
  // filled.
  reopen();
  c.closeAfter->setChecked(false);
  ASSERT_TRUE(c.otherPort->isEnabled());
  // Listed by name: the test line comes first.
  const QList<QAction*> entries = c.otherPort->menu()->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0]->text(), QStringLiteral("pts-test — Тестовая линия"));
  EXPECT_EQ(entries[1]->text(), QStringLiteral("ttyS0"));

  // Choosing an entry unchecks Com1 and Com2 (item index −1), checks the tool button and names the
  // port in its tooltip.
  entries[0]->trigger();
  EXPECT_EQ(c.ports->ItemIndex(), -1);
  EXPECT_TRUE(c.otherPort->isChecked());
  EXPECT_TRUE(c.otherPort->toolTip().contains(QStringLiteral("pts-test")));

  // Chosen it stays, window closed and opened or not.
  for (int upload = 0; upload < 2; ++upload) {
    QTest::mouseClick(c.start, Qt::LeftButton);
    EXPECT_EQ(chosen.read(link::kUploadSize).size(), link::kUploadSize) << upload;
    EXPECT_TRUE(pty.read(1, 50).isEmpty()) << upload;
    reopen();
  }
  EXPECT_TRUE(c.otherPort->isChecked());
  EXPECT_TRUE(c.otherPort->menu()->actions()[0]->isChecked());

  // Clicking Com2 clears the other-port choice, on the button and in the menu alike.
  QTest::mouseClick(c.com2, Qt::LeftButton);
  EXPECT_FALSE(c.otherPort->isChecked());
  EXPECT_FALSE(c.otherPort->menu()->actions()[0]->isChecked());
  QTest::mouseClick(c.start, Qt::LeftButton);
  EXPECT_EQ(pty.read(link::kUploadSize).size(), link::kUploadSize);
  EXPECT_TRUE(chosen.read(1, 50).isEmpty());
}

TEST_F(TxComFormTest, OtherPortListIsTakenAnewAtEachOpenAndSaysWhyItIsEmpty) {
  reopen();
  // An empty list disables the button, and its tooltip says why.
  EXPECT_FALSE(c.otherPort->isEnabled());
  EXPECT_TRUE(c.otherPort->toolTip().contains(QStringLiteral("не нашла ни одного последовательного порта")));

  *portList.ports = {
      {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("ttyUSB0"), QStringLiteral("USB-Serial"), {}}};
  EXPECT_FALSE(c.otherPort->isEnabled());  // not before the window opens again
  reopen();
  EXPECT_TRUE(c.otherPort->isEnabled());
  ASSERT_EQ(c.otherPort->menu()->actions().size(), 1);
  EXPECT_EQ(c.otherPort->menu()->actions()[0]->text(), QStringLiteral("ttyUSB0 — USB-Serial"));
}

// Hardware failures a pseudo-terminal cannot produce.
class TxComFormFailureTest : public ::testing::Test {
 protected:
  TxComFormFailureTest() { fillFigure(model); }
  void SetUp() override {
    ASSERT_TRUE(c.find(form));
    form.FormActivate();
    form.show();
  }

  fakes::ScriptedPrompts prompts;
  // ports.state holds the fake port's switches, which tests set (configures, acceptLimit,
  // drainFails, heldAtDrainFailure), and its records, which they read (written, open, open and
  // close counts).
  linktest::ScopedFakePorts ports;
  model::FigureModel model;
  ui::TTxComForm form{model};
  TxComControls c;
};

TEST_F(TxComFormFailureTest, RefusedSettingsWarnSendNothingAndKeepTheWindowOpen) {
  // The fake port refuses its line settings.
  ports.state->configures = false;
  const model::PointArray before = model.PicX;
  QTest::mouseClick(c.start, Qt::LeftButton);
  EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Не могу сконфигурировать порт")});
  EXPECT_TRUE(prompts.allWarnings());
  EXPECT_TRUE(ports.state->written.isEmpty());
  // The port is closed again after the refusal.
  EXPECT_FALSE(ports.state->open);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(c.log->toPlainText(), QStringLiteral(" Waiting... "));
  // A failed upload leaves the figure untouched.
  EXPECT_EQ(model.PicX, before);
}

TEST_F(TxComFormFailureTest, LostBytesAreWarnedOfWithTheCountAndTheLogTellsTheTruth) {
  const struct {
    const char* label;
    qint64 acceptLimit;
    bool drainFails;
    qint64 heldAtDrainFailure;
    qint64 written, sent;
  } cases[] = {
      {"the line dies in the first half", 17 + 100, false, 0, 117, 117},
      // All was handed over, but the adapter went away with 100 bytes.
      {"the drain fails", link::kUploadSize, true, 100, 533, 433},
  };
  // Case one: the port accepts 17 header bytes plus 100, so 117 are written and sent. Case two:
  // all 533 are written, but the failing drain holds 100, so 533 − 100 = 433 count as sent.
  for (const auto& k : cases) {
    prompts.messages.clear();
    ports.state->written.clear();
    ports.state->acceptLimit = k.acceptLimit;
    ports.state->drainFails = k.drainFails;
    ports.state->heldAtDrainFailure = k.heldAtDrainFailure;
    form.show();
    QTest::mouseClick(c.start, Qt::LeftButton);
    EXPECT_EQ(ports.state->written.size(), k.written) << k.label;  // nothing tried after a failed frame
    ASSERT_EQ(prompts.messageTexts().size(), 1) << k.label;
    EXPECT_TRUE(prompts.allWarnings()) << k.label;
    // The warning gives the bytes sent out of 533.
    EXPECT_TRUE(prompts.messageTexts()[0].contains(QStringLiteral("отправлено %1 байт из 533").arg(k.sent)))
        << k.label;
    EXPECT_FALSE(ports.state->open) << k.label;
    EXPECT_TRUE(form.isVisible()) << k.label;  // not closed, although the close option is on
    EXPECT_TRUE(c.progress->isHidden()) << k.label;
    EXPECT_FALSE(c.closeAfter->isHidden()) << k.label;
    // The log's last line reports the bytes actually sent, not 533.
    EXPECT_EQ(c.logLines().last(), QStringLiteral("  CRC =     всего отправлено %1 байт ").arg(k.sent))
        << k.label;
  }

  // The window comes back active when the warning closes: the log stays for
  // the user to read; later activations start afresh.
  QEvent activate(QEvent::WindowActivate);
  // The first activation after the warning keeps the log from the last case (433 bytes); the
  // second starts afresh with " Waiting... ".
  QCoreApplication::sendEvent(&form, &activate);
  EXPECT_EQ(c.logLines().last(), QStringLiteral("  CRC =     всего отправлено 433 байт "));
  QCoreApplication::sendEvent(&form, &activate);
  EXPECT_EQ(c.log->toPlainText(), QStringLiteral(" Waiting... "));
}

TEST_F(TxComFormFailureTest, EachUploadOpensAndClosesThePortOnce) {
  c.closeAfter->setChecked(false);
  QTest::mouseClick(c.start, Qt::LeftButton);
  QTest::mouseClick(c.start, Qt::LeftButton);
  // One open and one close per upload, and each writes the full 533 bytes.
  EXPECT_EQ(ports.state->openCount, 2);
  EXPECT_EQ(ports.state->closeCount, 2);
  EXPECT_EQ(ports.state->written.size(), 2 * link::kUploadSize);
}

}  // namespace
