// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "link/fake_port.h"
#include "link/pty_pair.h"
#include "support/scripted_prompts.h"
#include "ui/prog_form.h"
#include "ui/radio_group_box.h"

using namespace laserpic;
using linktest::PtyPair;
using linktest::ScopedEnv;

namespace {

// A device path that does not exist, given to COM1, so that choosing the first port fails to open.
const QString kNoPort = QStringLiteral("/dev/laserpic-no-such-port");

// Gives nullptr when the form has no tool button of that name; tests assert on it before clicking.
QToolButton* button(const QWidget& form, const char* name) {
  return form.findChild<QToolButton*>(QString::fromLatin1(name));
}

class ProgFormTest : public ::testing::Test {
 protected:
  // Stops the test when the pseudo-terminal could not be made or the port group was not found,
  // since every test uses both.
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ASSERT_NE(ports, nullptr);
    form.show();
  }

  fakes::ScriptedPrompts prompts;
  PtyPair pty;
  // Members initialise in declaration order, so both variables are set before form is built below;
  // COM2 is the pseudo-terminal, which receives the bytes when no port is chosen.
  ScopedEnv com1{"LASERPIC_COM1", kNoPort};
  ScopedEnv com2{"LASERPIC_COM2", pty.slaveName()};
  linktest::ScopedPortList portList;
  ui::TProgForm form;
  // Looked up after form is constructed, which the declaration order ensures.
  ui::RadioGroupBox* ports = form.findChild<ui::RadioGroupBox*>(QStringLiteral("RadioGroupTx"));
};

TEST_F(ProgFormTest, EachButtonSendsItsCommandAndStaysDownInItsGroup) {
  const struct {
    const char* button;
    const char* hex;
  } cases[] = {
      {"SpeedButton1", "000101"},    {"SpeedButton2", "000201"},     {"SpeedButton3", "000301"},
      {"SpeedButton4", "000401"},    {"SpeedButton5", "000501"},     {"SpeedButton6", "000601"},
      {"SpeedButton7", "000701"},    {"SpeedButton8", "000801"},     {"SpeedButtonHand", "008601"},
      {"SpeedButtonAvto", "008401"}, {"SpeedButtonSound", "008501"},
  };
  for (const auto& c : cases) {
    QToolButton* b = button(form, c.button);
    ASSERT_NE(b, nullptr) << c.button;
    QTest::mouseClick(b, Qt::LeftButton);
    // Each click is expected to write exactly three bytes to the pseudo-terminal; they are
    // compared as hex text.
    EXPECT_EQ(pty.read(3).toHex(), QByteArray(c.hex)) << c.button;
    EXPECT_TRUE(b->isChecked()) << c.button;
  }
  // The last of each group stays down; the groups do not touch each other.
  EXPECT_TRUE(button(form, "SpeedButton8")->isChecked());
  EXPECT_FALSE(button(form, "SpeedButton7")->isChecked());
  EXPECT_TRUE(button(form, "SpeedButtonSound")->isChecked());
  EXPECT_FALSE(button(form, "SpeedButtonHand")->isChecked());
  EXPECT_TRUE(prompts.messageTexts().isEmpty());
}

TEST_F(ProgFormTest, PressingTheDownButtonAgainSendsAgain) {
  QToolButton* five = button(form, "SpeedButton5");
  QTest::mouseClick(five, Qt::LeftButton);
  QTest::mouseClick(five, Qt::LeftButton);
  // A click on a button that is already down does not release it and sends its block again: two
  // identical blocks, six bytes.
  EXPECT_EQ(pty.read(6).toHex(), QByteArray("000501000501"));
  EXPECT_TRUE(five->isChecked());
}

TEST_F(ProgFormTest, TxBlokKeepsCodeAndParameterOffZeroAnd255) {
  form.TxBlok(0, 255);
  form.TxBlok(255, 0);
  // Worked through: TxBlok(0, 255) gives 00 01 fe and TxBlok(255, 0) gives 00 fe 01, each argument
  // moved to 1 or 254.
  EXPECT_EQ(pty.read(6).toHex(), QByteArray("0001fe00fe01"));
}

TEST_F(ProgFormTest, EachPortChoiceUsesItsOwnDevice) {
  PtyPair first, other;
  ASSERT_TRUE(first.ok() && other.ok());
  // COM1 now names the first pseudo-terminal, and the only listed port is the other one.
  ScopedEnv com1Here{"LASERPIC_COM1", first.slaveName()};
  *portList.ports = {{other.slaveName(), QStringLiteral("pts-test"), {}, {}}};
  form.hide();
  // Shown again once COM1 and the list have changed, and before any port is chosen.
  form.show();

  ports->setItemIndex(0);
  QTest::mouseClick(button(form, "SpeedButton3"), Qt::LeftButton);
  EXPECT_EQ(first.read(3).toHex(), QByteArray("000301"));

  QToolButton* otherPort = button(form, "SpeedButtonOtherPort");
  ASSERT_NE(otherPort, nullptr);
  EXPECT_EQ(otherPort->text(), QStringLiteral("Другой порт"));
  // The first entry of the menu chooses the listed port; the radio group then shows no choice, -1.
  otherPort->menu()->actions().value(0)->trigger();
  EXPECT_EQ(ports->ItemIndex(), -1);
  QTest::mouseClick(button(form, "SpeedButton4"), Qt::LeftButton);
  EXPECT_EQ(other.read(3).toHex(), QByteArray("000401"));

  // Neither the first device nor COM2 gets the bytes meant for the other port.
  EXPECT_TRUE(first.read(1, 50).isEmpty());
  EXPECT_TRUE(pty.read(1, 50).isEmpty());
}

TEST_F(ProgFormTest, PortThatCannotOpenWarnsAndTheWindowStays) {
  ports->setItemIndex(0);
  // The choice is COM1, the missing device, so the click gives a single warning naming the path
  // and the reason.
  QTest::mouseClick(button(form, "SpeedButton2"), Qt::LeftButton);
  // The headline as it always was, then where and why.
  EXPECT_EQ(prompts.messageTexts(),
            QStringList{QStringLiteral("Не могу открыть порт\n%1: нет такого устройства").arg(kNoPort)});
  EXPECT_TRUE(prompts.allWarnings());
  EXPECT_TRUE(form.isVisible());
  // Nothing goes to COM2 either after the failed open.
  EXPECT_TRUE(pty.read(1, 50).isEmpty());
}

TEST(ProgFormFailure, RefusedSettingsWarnAndSendNothing) {
  fakes::ScriptedPrompts prompts;
  linktest::ScopedFakePorts ports;
  // The port opens but its settings are refused.
  ports.state->configures = false;
  ui::TProgForm form;
  form.show();
  QTest::mouseClick(button(form, "SpeedButtonAvto"), Qt::LeftButton);
  EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Не могу сконфигурировать порт")});
  EXPECT_TRUE(ports.state->written.isEmpty());
  // The port is closed again after the refusal.
  EXPECT_FALSE(ports.state->open);
  EXPECT_TRUE(form.isVisible());
}

TEST(ProgFormFailure, LostBytesAreReported) {
  const struct {
    const char* label;
    qint64 acceptLimit;
    bool drainFails;
    const char* count;
  } cases[] = {
      {"short write", 1, false, "1 байт из 3"},
      {"failed drain", 3, true, "отправлено 0 байт из 3"},
  };
  for (const auto& c : cases) {
    fakes::ScriptedPrompts prompts;
    linktest::ScopedFakePorts ports;
    ports.state->acceptLimit = c.acceptLimit;
    ports.state->drainFails = c.drainFails;
    ports.state->heldAtDrainFailure = 3;
    ui::TProgForm form;
    // Called directly, with the form never shown.
    form.TxBlok(4, 1);
    ASSERT_EQ(prompts.messageTexts().size(), 1) << c.label;
    EXPECT_TRUE(prompts.messageTexts()[0].contains(QString::fromUtf8(c.count))) << c.label;
    // In both cases the port is closed after the report.
    EXPECT_FALSE(ports.state->open) << c.label;
  }
}

}  // namespace
