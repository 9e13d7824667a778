#pragma once

#include <QDialog>
#include <QImage>

#include "scene_render.h"
#include "shapes/text.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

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

  // The figure of the text as it stands; the editor takes it after "OK".
  const shapes::TextFigure& figure() const { return mFigure; }

  // The font as the text functions name it ("hershey:rowmans", a family).
  QString fontName() const;

 private:
  void createControls();
  void MemoTextChange();

  QPlainTextEdit* MemoText = nullptr;
  QComboBox* ComboBoxFont = nullptr;
  ShapeBox* ShapePreview = nullptr;
  PaintBox* PaintBoxPreview = nullptr;
  QLabel* LabelMessage = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;

  shapes::TextFigure mFigure;
  SceneSurface mPreview;
};

}  // namespace laserpic::ui
