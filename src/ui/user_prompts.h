// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace laserpic::ui {

enum class PromptIcon { Warning, Error, Information };
// Cancel: Escape, or the question box closed without an answer.
enum class Answer { Yes, No, Cancel };

// Everything the windows ask of the user through modal dialogs. The program
// uses the Qt dialogs; tests install their own answers.
class UserPrompts {
 public:
  virtual ~UserPrompts() = default;

  // A message with the single button OK.
  virtual void message(QWidget* parent, PromptIcon icon, const QString& title, const QString& text) = 0;
  // A question with the buttons Yes and No; true for Yes.
  virtual bool askYesNo(QWidget* parent, PromptIcon icon, const QString& title, const QString& text) = 0;
  // The same buttons, but Escape or closing the box is an answer of its own.
  virtual Answer askYesNoOrCancel(QWidget* parent, PromptIcon icon, const QString& title,
                                  const QString& text) = 0;

  // The same question with No as the default button, where a hasty Enter
  // must not say Yes.
  virtual bool askYesNoDefaultNo(QWidget* parent, PromptIcon icon, const QString& title,
                                 const QString& text) {
    return askYesNo(parent, icon, title, text);
  }
  // File dialogs. They return the chosen path, or an empty text when cancelled.
  virtual QString openFileName(QWidget* parent, const QString& caption, const QString& initialPath,
                               const QString& filter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& initialPath,
                               const QString& filter, const QString& defaultSuffix) = 0;
  // The background-picture dialog, which previews the chosen picture. Where
  // no preview is wanted it is the plain open dialog.
  virtual QString openPictureName(QWidget* parent, const QString& caption, const QString& initialPath,
                                  const QString& filter) {
    return openFileName(parent, caption, initialPath, filter);
  }
};

// The prompts in use. setPrompts(nullptr) goes back to the Qt dialogs.
UserPrompts& prompts();
void setPrompts(UserPrompts* replacement);

}  // namespace laserpic::ui
