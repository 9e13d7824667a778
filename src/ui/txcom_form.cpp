// SPDX-License-Identifier: GPL-3.0-or-later
#include "txcom_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QValidator>

#include <algorithm>
#include <optional>

#include "form_builders.h"
#include "glyphs.h"
#include "link/device_link.h"
#include "link/device_name.h"
#include "link/frames.h"
#include "model/still_beam.h"
#include "port_choice.h"
#include "radio_group_box.h"
#include "transfer_input_block.h"
#include "user_prompts.h"

namespace laserpic::ui {
namespace {

const QString kOpenStatus = QStringLiteral("Открыть Окно статуса");
const QString kCloseStatus = QStringLiteral("Закрыть Окно статуса");
// Under the name field, the one free strip above the window's lower edge at
// its first size.
const QRect kNameSentPlace(9, 59, 160, 12);

// Typing may not make the name longer than 8 characters. A longer name taken
// from a file name stays whole until the user shortens it.
class NameLengthValidator final : public QValidator {
 public:
  NameLengthValidator(const QString& accepted, QObject* parent) : QValidator(parent), mAccepted(accepted) {}

  State validate(QString& input, int&) const override {
    return input.size() <= link::kNameLength || input.size() <= mAccepted.size() ? Acceptable : Invalid;
  }

 private:
  const QString& mAccepted;
};

QLabel* label(QWidget* parent, const char* name, int left, int top, const QString& caption) {
  return makeLabel(parent, QString::fromLatin1(name), left, top, caption);
}

QCheckBox* checkBox(QWidget* parent, const char* name, QRect place, const QString& caption) {
  return makeCheckBox(parent, QString::fromLatin1(name), place, caption, true);
}

QPushButton* button(QWidget* parent, const char* name, QRect place, const QString& caption) {
  return makeButton(parent, QString::fromLatin1(name), place, caption);
}

}  // namespace

TTxComForm::TTxComForm(model::FigureModel& model, QWidget* parent)
    : QDialog(parent), mModel(model), mPort(link::makeDevicePort()) {
  createControls();
}

TTxComForm::~TTxComForm() = default;

void TTxComForm::createControls() {
  setObjectName(QStringLiteral("TxComForm"));
  setWindowTitle(QStringLiteral("Загрузка картинки лазера"));
  setFont(classicFont(11));
  move(55, 140);
  resize(548, 71);

  LabelNameFile = label(this, "LabelNameFile", 9, 7, QStringLiteral("Имя картинки 8 символов МАХ"));
  Label1 = label(this, "Label1", 8, 19, QStringLiteral("Только латинские символы"));

  EditNameFile = new QLineEdit(this);
  EditNameFile->setObjectName(QStringLiteral("EditNameFile"));
  EditNameFile->setGeometry(8, 35, 161, 24);
  {
    EditNameFile->setFont(classicFont(13, true));
    QPalette pal = EditNameFile->palette();
    pal.setColor(QPalette::Text, QColor(0x80, 0x00, 0x00));
    EditNameFile->setPalette(pal);
  }
  EditNameFile->setValidator(new NameLengthValidator(mAcceptedName, EditNameFile));
  connect(EditNameFile, &QLineEdit::textChanged, this, [this](const QString& text) {
    mAcceptedName = text;
    showNameAsSent();
  });
  connect(EditNameFile, &QLineEdit::textEdited, this, [this] {
    mNameTyped = true;
    showNameAsSent();
  });

  // The name as the device will store it: Russian letters in Latin ones.
  LabelNameSent = new QLabel(this);
  LabelNameSent->setObjectName(QStringLiteral("LabelNameSent"));
  LabelNameSent->setGeometry(kNameSentPlace);
  LabelNameSent->setFont(classicFont(10));
  LabelNameSent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelNameSent->setToolTip(QStringLiteral("Имя, как его получит устройство"));

  Label2 = label(this, "Label2", 212, 0, QStringLiteral("Закрыть окно"));
  CheckBoxClose = checkBox(this, "CheckBoxClose", QRect(192, 12, 105, 17), QStringLiteral("после передачи"));

  RadioGroupTx =
      new RadioGroupBox(this, "RadioGroupTx", QRect(184, 30, 113, 28), QStringLiteral("Выбор порта"),
                        {QStringLiteral("Com1"), QStringLiteral("Com2")}, 2);
  RadioGroupTx->setItemIndex(1);
  // The one free column that stays inside the window at both of its sizes.
  mPortChoice = new PortChoice(RadioGroupTx, QRect(435, 35, 16, 24));

  SpeedButtonBegTx =
      button(this, "SpeedButtonBegTx", QRect(304, 4, 129, 25), QStringLiteral("Начать передачу"));
  SpeedButtonBegTx->setIcon(glyph(QStringLiteral("SpeedButtonBegTx")));
  SpeedButtonTabl = button(this, "SpeedButtonTabl", QRect(304, 35, 129, 24), kOpenStatus);
  connect(SpeedButtonBegTx, &QPushButton::clicked, this, [this] { SpeedButtonBegTxClick(); });
  connect(SpeedButtonTabl, &QPushButton::clicked, this, [this] { SpeedButtonTablClick(); });

  CheckBoxInvX = checkBox(this, "CheckBoxInvX", QRect(456, 8, 97, 17), QStringLiteral("инверсия X"));
  CheckBoxInvY = checkBox(this, "CheckBoxInvY", QRect(456, 32, 97, 17), QStringLiteral("инверсия Y"));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 72, 705, 305);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // Covers the port choice, both buttons and the close option while it shows.
  Animate = new QProgressBar(this);
  Animate->setObjectName(QStringLiteral("Animate"));
  Animate->setGeometry(175, 2, 272, 60);
  Animate->setRange(0, link::kUploadSize);
  Animate->setFormat(QStringLiteral("передано %v из %m байт"));
  Animate->setAlignment(Qt::AlignCenter);
  Animate->hide();
}

bool TTxComForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    if (mKeepLogOnActivation)
      mKeepLogOnActivation = false;
    else
      FormActivate();
  }
  return QDialog::event(event);
}

void TTxComForm::showEvent(QShowEvent* event) {
  mPortChoice->refresh();
  QDialog::showEvent(event);
}

void TTxComForm::hideEvent(QHideEvent* event) {
  mKeepLogOnActivation = false;
  QDialog::hideEvent(event);
}

void TTxComForm::FormActivate() {
  Memo1->setPlainText(QStringLiteral(" Waiting... "));
  setNameText(mModel.PicName);
}

void TTxComForm::setNameText(const QString& text) {
  // Accepted first, so the length check lets a longer name in whole.
  mAcceptedName = text;
  mNameTyped = false;
  EditNameFile->setText(text);
  showNameAsSent();
}

// A name from the picture's file is cut to what the device stores; a typed
// one must fit whole, and one the device cannot take at all shows in red.
void TTxComForm::showNameAsSent() {
  const link::DeviceName name = link::deviceName(EditNameFile->text());
  const bool refused = !link::deviceNameRefusal(name, mNameTyped).isEmpty();
  LabelNameSent->setText(QStringLiteral("в устройстве: ") + (refused ? name.sent : link::nameAsSent(name)));
  QPalette pal = palette();
  if (refused) pal.setColor(QPalette::WindowText, QColor(176, 0, 0));
  LabelNameSent->setPalette(pal);
}

void TTxComForm::warn(const QString& text) {
  prompts().message(this, PromptIcon::Warning, QStringLiteral("Warning"), text);
}

void TTxComForm::SpeedButtonBegTxClick() {
  if (mTransferRunning) return;
  mKeepLogOnActivation = false;
  const link::DeviceName name = link::deviceName(EditNameFile->text());
  if (const QString why = link::deviceNameRefusal(name, mNameTyped); !why.isEmpty()) {
    // The message's closing activates this window again, which must not
    // take the typed name away before it is mended.
    mKeepLogOnActivation = true;
    warn(why);
    return;
  }
  if (model::measureBeam(mModel.PicX, mModel.PicY).still) {
    // The question's closing activates this window again, which must not
    // take the typed name away.
    mKeepLogOnActivation = true;
    if (!prompts().askYesNoDefaultNo(this, PromptIcon::Warning, windowTitle(), model::stillBeamQuestion()))
      return;
  }
  const QString nameText = link::nameAsSent(name);
  const link::UploadFrames upload = link::buildUpload(mModel.PicX, mModel.PicY, nameText,
                                                      CheckBoxInvX->isChecked(), CheckBoxInvY->isChecked());

  // From the first byte until the port is closed the window takes no input.
  std::optional<TransferInputBlock> noInput;
  link::SendRequest request;
  request.systemName = mPortChoice->systemName();
  request.stopBits = link::StopBits::One;
  request.frames = upload.frames;
  request.onTransferStart = [&] {
    noInput.emplace();
    Animate->reset();
    Animate->show();
    Animate->raise();
    Animate->setValue(0);
    CheckBoxClose->hide();
    Memo1->clear();
  };
  request.progress = [this](qint64 bytesOnLine) {
    Animate->setValue(static_cast<int>(std::min<qint64>(bytesOnLine, link::kUploadSize)));
  };
  mTransferRunning = true;
  const link::SendResult sent = link::sendToDevice(*mPort, request);
  mTransferRunning = false;
  noInput.reset();

  if (sent.failed == link::SendResult::Failed::Open || sent.failed == link::SendResult::Failed::Configure) {
    warn(link::failureText(sent));
    return;
  }
  Memo1->setPlainText(
      link::uploadLog(upload, nameText, sent.framesBegun, sent.bytesSent).join(QLatin1Char('\n')));
  Animate->hide();
  Animate->reset();
  CheckBoxClose->show();

  if (!sent.ok()) {
    mKeepLogOnActivation = true;
    warn(link::failureText(sent));
    return;
  }
  if (CheckBoxClose->isChecked()) close();
}

void TTxComForm::SpeedButtonTablClick() {
  // The two sizes include frame and title bar, which are taken off before
  // resizing.
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frameGeometry().height() <= 150) {
    SpeedButtonTabl->setText(kCloseStatus);
    resize(QSize(730, 415) - frame);
  } else {
    SpeedButtonTabl->setText(kOpenStatus);
    // Under a tall title bar the short size would hide the name as sent.
    QSize closed = QSize(460, 92) - frame;
    closed.setHeight(std::max(closed.height(), kNameSentPlace.bottom() + 1));
    resize(closed);
  }
}

}  // namespace laserpic::ui
