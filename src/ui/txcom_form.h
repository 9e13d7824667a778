// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "model/figure_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace laserpic::link {
class DevicePort;
}

namespace laserpic::ui {

class PortChoice;
class RadioGroupBox;

// The upload window: sends the figure and a name to the device.
class TTxComForm : public QDialog {
  Q_OBJECT

 public:
  explicit TTxComForm(model::FigureModel& model, QWidget* parent = nullptr);
  ~TTxComForm() override;

  // Runs on every activation: fresh log, name from the last picture file.
  void FormActivate();
  // The upload: open, configure, four frames, log, close.
  void SpeedButtonBegTxClick();
  // Opens or closes the status area with the log.
  void SpeedButtonTablClick();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void createControls();
  void setNameText(const QString& text);
  void showNameAsSent();
  void warn(const QString& text);

  // ---- Controls; each object name is the member name. ----
  QLabel* LabelNameFile = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* EditNameFile = nullptr;
  // The name as it will be sent, beside the field.
  QLabel* LabelNameSent = nullptr;
  QLabel* Label2 = nullptr;
  QCheckBox* CheckBoxClose = nullptr;
  RadioGroupBox* RadioGroupTx = nullptr;
  QPushButton* SpeedButtonBegTx = nullptr;
  QPushButton* SpeedButtonTabl = nullptr;
  QCheckBox* CheckBoxInvX = nullptr;
  QCheckBox* CheckBoxInvY = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  // The transfer's progress in bytes on the line, out of 533.
  QProgressBar* Animate = nullptr;
  PortChoice* mPortChoice = nullptr;

  model::FigureModel& mModel;
  std::unique_ptr<link::DevicePort> mPort;
  bool mTransferRunning = false;
  // The name as last accepted; typing may not take it past 8 characters.
  QString mAcceptedName;
  // The user changed the name: it must fit the device whole, not be cut.
  bool mNameTyped = false;
  // A failed transfer's warning must not take the log away when it closes.
  bool mKeepLogOnActivation = false;
};

}  // namespace laserpic::ui
