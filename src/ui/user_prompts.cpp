// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "picture_dialog.h"

namespace laserpic::ui {
namespace {

// Information breaks out to the shared return below, so it yields QMessageBox::Information.
QMessageBox::Icon toQt(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Warning:
      return QMessageBox::Warning;
    case PromptIcon::Error:
      return QMessageBox::Critical;
    case PromptIcon::Information:
      break;
  }
  return QMessageBox::Information;
}

// "ILDA (*.ild)" gives "ild"; a type of several patterns gives nothing.
QString suffixOfFilter(const QString& type) {
  const qsizetype open = type.lastIndexOf(QLatin1String("(*."));
  if (open < 0 || !type.endsWith(QLatin1Char(')'))) return {};
  // For "ILDA (*.ild)" the pattern starts at 5, so mid(8, 12 - 5 - 4 = 3) gives "ild". "(*.png
  // *.bmp)" gives "png *.bmp", which holds a space and so yields an empty string.
  const QString suffix = type.mid(open + 3, type.size() - open - 4);
  return suffix.contains(QLatin1Char(' ')) ? QString() : suffix;
}

// The prompts the program uses unless setPrompts installs others. Each one runs its box modally
// through exec and returns only once the box closes.
class QtPrompts final : public UserPrompts {
 public:
  void message(QWidget* parent, PromptIcon icon, const QString& title, const QString& text) override {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
  }

  bool askYesNo(QWidget* parent, PromptIcon icon, const QString& title, const QString& text) override {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    return box.exec() == QMessageBox::Yes;
  }

  Answer askYesNoOrCancel(QWidget* parent, PromptIcon icon, const QString& title,
                          const QString& text) override {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // Otherwise "Нет" would take Escape and the title bar's close button;
    // a hidden button keeps the box as it looks and makes them a cancel.
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->hide();
    box.setEscapeButton(cancel);
    box.exec();
    // The hidden Cancel button, or anything other than Yes or No, falls through to Cancel.
    if (box.clickedButton() == box.button(QMessageBox::Yes)) return Answer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No)) return Answer::No;
    return Answer::Cancel;
  }

  bool askYesNoDefaultNo(QWidget* parent, PromptIcon icon, const QString& title,
                         const QString& text) override {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // Enter and Escape both answer No, so only a click on "Да" says yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  QString openFileName(QWidget* parent, const QString& caption, const QString& initialPath,
                       const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, caption, initialPath, filter);
  }

  QString saveFileName(QWidget* parent, const QString& caption, const QString& initialPath,
                       const QString& filter, const QString& defaultSuffix) override {
    QFileDialog dialog(parent, caption, initialPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite question is the editor's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(defaultSuffix);
    // With several types, a name typed without an extension gets the one of
    // the type chosen, and the dialog starts on the type of the proposed name.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& type) {
      const QString suffix = suffixOfFilter(type);
      if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    });
    // When several types match the extension of initialPath (compared without case), the last of
    // them is the one selected.
    for (const QString& type : dialog.nameFilters()) {
      const QString suffix = suffixOfFilter(type);
      if (!suffix.isEmpty() && initialPath.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) {
        dialog.selectNameFilter(type);
        dialog.setDefaultSuffix(suffix);
      }
    }
    if (!initialPath.isEmpty()) dialog.selectFile(initialPath);
    // An empty string means the user cancelled or chose nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
  }

  QString openPictureName(QWidget* parent, const QString& caption, const QString& initialPath,
                          const QString& filter) override {
    PictureOpenDialog dialog(parent, caption, initialPath, filter);
    // Same rule: an empty string if nothing was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
  }
};

// A single instance for the whole program, which gPrompts points to until it is replaced.
QtPrompts gQtPrompts;
UserPrompts* gPrompts = &gQtPrompts;

}  // namespace

UserPrompts& prompts() { return *gPrompts; }

// A null pointer restores the Qt prompts. Only the pointer is kept, so the replacement must
// outlive its use here.
void setPrompts(UserPrompts* replacement) { gPrompts = replacement ? replacement : &gQtPrompts; }

}  // namespace laserpic::ui
