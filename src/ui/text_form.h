// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>

#include "scene_render.h"
#include "shapes/text.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace laserpic::ui {

class PaintBox;
class ShapeBox;

// The window "Текст": a text and a font become a figure, previewed live at
// the preview's scale. It is only hidden when closed, so the text and the
// font are still there the next time.
class TTextForm : public QDialog {
  Q_OBJECT

 public:
  explicit TTextForm(QWidget* parent = nullptr);

  // The figure of the text as it stands, with the editor's figure when
  // "Добавить к фигуре" is checked; the editor takes it after "OK".
  const shapes::TextFigure& figure() const { return mFigure; }

  // The font as the text functions name it ("hershey:rowmans", a family).
  QString fontName() const;
  // The letter height and the position the controls set.
  shapes::TextPlacement placement() const;
  // The editor's figure, to which the text is added when asked to.
  void setFigureToAddTo(const model::PointArray& x, const model::PointArray& y);

 private:
  void createControls();
  void MemoTextChange();

  QPlainTextEdit* MemoText = nullptr;
  QComboBox* ComboBoxFont = nullptr;
  ShapeBox* ShapePreview = nullptr;
  PaintBox* PaintBoxPreview = nullptr;
  QLabel* LabelMessage = nullptr;
  QSpinBox* SpinBoxHeight = nullptr;
  QRadioButton* RadioButtonFieldCentre = nullptr;
  QRadioButton* RadioButtonPoint = nullptr;
  QSpinBox* SpinBoxX = nullptr;
  QSpinBox* SpinBoxY = nullptr;
  QCheckBox* CheckBoxAdd = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;

  shapes::TextFigure mFigure;
  model::PointArray mBaseX{};
  model::PointArray mBaseY{};
  SceneSurface mPreview;
};

}  // namespace laserpic::ui
