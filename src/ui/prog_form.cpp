// SPDX-License-Identifier: GPL-3.0-or-later
#include "prog_form.h"

#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>

#include <array>
#include <optional>

#include "form_builders.h"
#include "link/device_link.h"
#include "link/frames.h"
#include "port_choice.h"
#include "radio_group_box.h"
#include "transfer_input_block.h"
#include "user_prompts.h"

namespace laserpic::ui {
namespace {

// A checkable button stays down after a click; the button groups below let only one of each set
// stay down.
QToolButton* stickyButton(QWidget* parent, const QString& name, int left, int top, const QString& hint) {
  return makeToolButton(parent, name, left, top, hint, true);
}

QLabel* label(QWidget* parent, const char* name, int left, int top, const QString& caption) {
  return makeLabel(parent, QString::fromLatin1(name), left, top, caption);
}

}  // namespace

// One device port is made per window and reused by every command sent from it.
TProgForm::TProgForm(QWidget* parent) : QDialog(parent), mPort(link::makeDevicePort()) { createControls(); }

TProgForm::~TProgForm() = default;

void TProgForm::createControls() {
  setObjectName(QStringLiteral("ProgForm"));
  setWindowTitle(QStringLiteral("Работа с готовыми картинками"));
  setFont(classicFont(11));
  // The client area; with a common frame and caption the window is 276 by 172.
  resize(268, 145);
  move(103, 139);

  Labelvib = label(this, "Labelvib", 40, 16, QStringLiteral("Выбор лазерной программы"));

  ProgramButtons = new QButtonGroup(this);
  ProgramButtons->setExclusive(true);
  const QFont programFont = classicFont(13, true);
  // Pointers to members let one loop create all eight buttons and store each in its own field;
  // entry i goes to SpeedButton(i+1), so the order must match.
  const std::array<QToolButton * TProgForm::*, 8> programs = {
      &TProgForm::SpeedButton1, &TProgForm::SpeedButton2, &TProgForm::SpeedButton3, &TProgForm::SpeedButton4,
      &TProgForm::SpeedButton5, &TProgForm::SpeedButton6, &TProgForm::SpeedButton7, &TProgForm::SpeedButton8};
  for (int i = 0; i < 8; ++i) {
    // Buttons are 23 pixels wide and step by 24, leaving a one-pixel gap: button 1 sits at left 40
    // and button 8 at 40 + 24 * 7 = 208.
    QToolButton* b = stickyButton(this, QStringLiteral("SpeedButton%1").arg(i + 1), 40 + 24 * i, 32,
                                  QStringLiteral("Включить лазерную картинку"));
    b->setText(QString::number(i + 1));
    b->setFont(programFont);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, Qt::red);
    b->setPalette(pal);
    ProgramButtons->addButton(b);
    this->*programs[i] = b;
  }
  // Each button gets its own handler, and the handler sends that button's program number.
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });

  Labelmode = label(this, "Labelmode", 40, 80, QStringLiteral("Режим работы"));

  ModeButtons = new QButtonGroup(this);
  ModeButtons->setExclusive(true);
  // The mode buttons continue the same 24-pixel step (40, 64, 88) on the second row at top 96.
  const struct {
    const char* name;
    int left;
    const char* hint;
    QToolButton* TProgForm::*member;
    void (TProgForm::*handler)();
  } modes[] = {
      {"SpeedButtonHand", 40, "ручное управление", &TProgForm::SpeedButtonHand,
       &TProgForm::SpeedButtonHandClick},
      {"SpeedButtonAvto", 64, "автоматический перебор", &TProgForm::SpeedButtonAvto,
       &TProgForm::SpeedButtonAvtoClick},
      {"SpeedButtonSound", 88, "смена картинок от звука", &TProgForm::SpeedButtonSound,
       &TProgForm::SpeedButtonSoundClick},
  };
  for (const auto& m : modes) {
    const QString name = QString::fromLatin1(m.name);
    QToolButton* b = stickyButton(this, name, m.left, 96, QString::fromUtf8(m.hint));
    ModeButtons->addButton(b);
    this->*m.member = b;
    // The handler pointer is copied into the lambda because the table is local to this function
    // and gone by the time a click arrives.
    connect(b, &QToolButton::clicked, this, [this, handler = m.handler] { (this->*handler)(); });
  }

  // Two items in one column: each gets the full inner width (97 - 8 = 89 pixels) and one of two
  // rows below the caption.
  RadioGroupTx =
      new RadioGroupBox(this, "RadioGroupTx", QRect(160, 80, 97, 57), QStringLiteral("Выбор порта"),
                        {QStringLiteral("Com1"), QStringLiteral("Com2")}, 1);
  // Com2, the item at index 1, is chosen at first.
  RadioGroupTx->setItemIndex(1);
  // Right above the port group, in the gap between the two button rows.
  mPortChoice = new PortChoice(RadioGroupTx, QRect(160, 57, 97, 20));
}

void TProgForm::showEvent(QShowEvent* event) {
  // The ports are listed before the base class shows the window, so each opening shows a current
  // list.
  mPortChoice->refresh();
  QDialog::showEvent(event);
}

void TProgForm::warn(const QString& text) {
  prompts().message(this, PromptIcon::Warning, QStringLiteral("Warning"), text);
}

void TProgForm::TxBlok(std::uint8_t code, std::uint8_t parameter) {
  // If TxBlok is entered again while sendToDevice is still running, that command is dropped rather
  // than started inside the first one.
  if (mSending) return;
  const QByteArray frame = link::commandFrame(code, parameter);
  // The block exists only from the start of the transfer until the send returns. The callback
  // captures it by reference, so it must run before sendToDevice returns.
  std::optional<TransferInputBlock> noInput;
  link::SendRequest request;
  request.systemName = mPortChoice->systemName();
  request.stopBits = link::StopBits::Two;
  // A span of one frame over the local frame, which lives until the call has returned.
  request.frames = {&frame, 1};
  request.onTransferStart = [&] { noInput.emplace(); };
  mSending = true;
  const link::SendResult sent = link::sendToDevice(*mPort, request);
  mSending = false;
  // The block is released right after the send, before any warning box is shown.
  noInput.reset();
  // Any failure is reported in a warning box with the text link::failureText builds from the
  // result.
  if (!sent.ok()) warn(link::failureText(sent));
}

// Each program button sends its own number as the command code, with the common command parameter.
void TProgForm::SpeedButton1Click() { TxBlok(1, link::kCommandParameter); }
void TProgForm::SpeedButton2Click() { TxBlok(2, link::kCommandParameter); }
void TProgForm::SpeedButton3Click() { TxBlok(3, link::kCommandParameter); }
void TProgForm::SpeedButton4Click() { TxBlok(4, link::kCommandParameter); }
void TProgForm::SpeedButton5Click() { TxBlok(5, link::kCommandParameter); }
void TProgForm::SpeedButton6Click() { TxBlok(6, link::kCommandParameter); }
void TProgForm::SpeedButton7Click() { TxBlok(7, link::kCommandParameter); }
void TProgForm::SpeedButton8Click() { TxBlok(8, link::kCommandParameter); }
// Each mode button sends its mode's code, with the same parameter as the program buttons.
void TProgForm::SpeedButtonHandClick() { TxBlok(link::kModeManual, link::kCommandParameter); }
void TProgForm::SpeedButtonAvtoClick() { TxBlok(link::kModeAutoCycle, link::kCommandParameter); }
void TProgForm::SpeedButtonSoundClick() { TxBlok(link::kModeBySound, link::kCommandParameter); }

}  // namespace laserpic::ui
