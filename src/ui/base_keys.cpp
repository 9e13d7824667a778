// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard shortcuts of the editor window. Each presses its button, so it
// does exactly what the button does: nothing while the button is disabled,
// and a toggle in a group is selected as a click would select it.
#include <QEvent>
#include <QHelpEvent>
#include <QShortcut>
#include <QToolButton>
#include <QToolTip>

#include "base_form.h"

namespace laserpic::ui {
namespace {

// Shows a button's hint with its shortcut after it, while the hint itself
// stays as it is.
class ShortcutHint final : public QObject {
 public:
  ShortcutHint(QToolButton* button, const QList<QKeySequence>& keys)
      : QObject(button), mKeys(keysText(keys)) {
    button->installEventFilter(this);
  }

  static QString keysText(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& k : keys) texts << k.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(", "));
  }

  static QString hintWithKeys(const QString& hint, const QString& keys) {
    return hint.trimmed() + QStringLiteral(" (") + keys + QLatin1Char(')');
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* button = static_cast<QToolButton*>(watched);
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hintWithKeys(button->toolTip(), mKeys),
                       button);
    return true;
  }

 private:
  QString mKeys;
};

}  // namespace

void TBaseForm::connectKeys() {
  const struct {
    QToolButton* button;
    QList<QKeySequence> keys;
  } keys[] = {
      {SpeedButtonPoints, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
      {SpeedButtonOpenPic, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
      {SpeedButtonAddPic, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}},
      {SpeedButtonSavePic, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
      {SpeedButtonUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
      {SpeedButtonRedo, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}},
      {SpeedButtonInsertPoint, {QKeySequence(Qt::Key_Insert)}},
      {SpeedButtonDeletePoint, {QKeySequence(Qt::Key_Delete)}},
      {SpeedButtonLink, {QKeySequence(Qt::CTRL | Qt::Key_U)}},
      {SpeedButtonAbout, {QKeySequence(Qt::Key_F1)}},
      {SpeedButtonText, {QKeySequence(Qt::CTRL | Qt::Key_T)}},
      {SpeedButtonTrace, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}},
      {SpeedButtonTransform, {QKeySequence(Qt::CTRL | Qt::Key_R)}},
      {SpeedButtonEvenLength, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}},
      {SpeedButtonBeam, {QKeySequence(Qt::CTRL | Qt::Key_B)}},
  };
  for (const auto& k : keys) {
    QToolButton* button = k.button;
    for (const QKeySequence& sequence : k.keys) {
      // Window shortcuts are dead while a secondary window is open over this
      // one, and a transfer's input block swallows them as well.
      auto* shortcut = new QShortcut(sequence, this);
      connect(shortcut, &QShortcut::activated, button, [button] { button->click(); });
    }
    new ShortcutHint(button, k.keys);
  }
  // Adding the trace has no button of its own: it is Shift with the trace
  // button, and dead while that button is.
  auto* addTrace = new QShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_T), this);
  connect(addTrace, &QShortcut::activated, this, [this] {
    if (SpeedButtonTrace->isEnabled()) SpeedButtonTraceClick(true);
  });
}

}  // namespace laserpic::ui
