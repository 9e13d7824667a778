// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "about_form.h"
#include "base_form.h"
#include "prog_form.h"
#include "txcom_form.h"

namespace laserpic::ui {

// The program's four windows. The editor is made first and is the main
// window; the other three are shown modally from it and are made when first
// asked for, so a start builds only what it shows. Once made, a window is
// kept for the rest of the run and remembers its state between openings.
class ProgramWindows {
 public:
  explicit ProgramWindows(model::FigureModel& figure) : BaseForm(figure), mFigure(figure) {
    BaseForm.setSecondaryWindows({[this] { return static_cast<QDialog*>(&AboutForm()); },
                                  [this] { return static_cast<QDialog*>(&TxComForm()); },
                                  [this] { return static_cast<QDialog*>(&ProgForm()); }});
  }
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TBaseForm BaseForm;

  TAboutForm& AboutForm() {
    if (!mAboutForm) mAboutForm = std::make_unique<TAboutForm>(&BaseForm);
    return *mAboutForm;
  }
  TTxComForm& TxComForm() {
    if (!mTxComForm) mTxComForm = std::make_unique<TTxComForm>(mFigure, &BaseForm);
    return *mTxComForm;
  }
  TProgForm& ProgForm() {
    if (!mProgForm) mProgForm = std::make_unique<TProgForm>(&BaseForm);
    return *mProgForm;
  }

 private:
  model::FigureModel& mFigure;
  // Declared after the editor, so they go before their parent does.
  std::unique_ptr<TAboutForm> mAboutForm;
  std::unique_ptr<TTxComForm> mTxComForm;
  std::unique_ptr<TProgForm> mProgForm;
};

}  // namespace laserpic::ui
