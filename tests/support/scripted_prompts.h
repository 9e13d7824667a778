// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Answers the windows' dialogs from queues and records what was shown.
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

#include "ui/user_prompts.h"

namespace laserpic::fakes {

// The fake is the installed prompts for exactly its own lifetime: the constructor registers it
// through ui::setPrompts and the destructor clears it. Tests queue answers and file names
// beforehand, then inspect what was recorded. An exhausted queue answers No, or returns an empty
// file name, as if cancelled.
class ScriptedPrompts : public ui::UserPrompts {
 public:
  struct Shown {
    ui::PromptIcon icon;
    QString text;
    QString title;
    bool defaultNo = false;  // a question whose default button is No
  };
  struct Dialog {
    QString initialPath;
    QString filter;
    QString defaultSuffix;
    QString caption;
  };

  // Yes / No; nullopt is Escape, which a plain Yes/No box takes as No.
  std::deque<std::optional<bool>> answers;
  std::deque<QString> fileNames;  // empty: cancelled
  std::vector<Shown> messages;
  std::vector<Shown> questions;
  std::vector<Dialog> dialogs;

  ScriptedPrompts() { ui::setPrompts(this); }
  ~ScriptedPrompts() override { ui::setPrompts(nullptr); }

  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  // The texts of the messages shown, in order.
  QStringList messageTexts() const {
    QStringList texts;
    for (const Shown& m : messages) texts << m.text;
    return texts;
  }
  // True when every message was a warning titled "Warning".
  bool allWarnings() const {
    for (const Shown& m : messages)
      if (m.icon != ui::PromptIcon::Warning || m.title != QStringLiteral("Warning")) return false;
    return true;
  }

  void message(QWidget*, ui::PromptIcon icon, const QString& title, const QString& text) override {
    // The arguments are reordered to match Shown's fields, which are icon, text, then title.
    messages.push_back({icon, text, title});
  }
  bool askYesNo(QWidget*, ui::PromptIcon icon, const QString& title, const QString& text) override {
    questions.push_back({icon, text, title});
    // A queued nullopt (Escape) and an empty queue both come out as No here.
    return pop(answers, std::optional<bool>(false)).value_or(false);
  }
  bool askYesNoDefaultNo(QWidget* parent, ui::PromptIcon icon, const QString& title,
                         const QString& text) override {
    const bool answer = askYesNo(parent, icon, title, text);
    // This marks the entry that askYesNo has just pushed.
    questions.back().defaultNo = true;
    return answer;
  }
  ui::Answer askYesNoOrCancel(QWidget*, ui::PromptIcon icon, const QString& title,
                              const QString& text) override {
    questions.push_back({icon, text, title});
    const std::optional<bool> answer = pop(answers, std::optional<bool>(false));
    // Unlike a plain Yes/No box, here Escape becomes Cancel rather than No.
    if (!answer) return ui::Answer::Cancel;
    return *answer ? ui::Answer::Yes : ui::Answer::No;
  }
  QString openFileName(QWidget*, const QString& caption, const QString& initialPath,
                       const QString& filter) override {
    // Open dialogs are recorded with an empty default suffix.
    dialogs.push_back({initialPath, filter, {}, caption});
    return pop(fileNames, QString());
  }
  QString saveFileName(QWidget*, const QString& caption, const QString& initialPath, const QString& filter,
                       const QString& defaultSuffix) override {
    dialogs.push_back({initialPath, filter, defaultSuffix, caption});
    return pop(fileNames, QString());
  }

 private:
  // The front is copied before it is popped, and the fallback is returned when the queue is empty.
  template <typename T>
  static T pop(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
  }
};

}  // namespace laserpic::fakes
