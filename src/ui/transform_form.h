// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>
#include <optional>

#include "editing/transform.h"
#include "model/figure_model.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace laserpic::ui {

// The window "Преобразование": scale, rotation, mirrors and a move of the
// figure or of its selected points. It works out the result on every change
// and says so through resultChanged, so the editor can show it live; the
// editor applies it after "OK". It is only hidden when closed, so the values
// are there again for the next repetition.
class TTransformForm : public QDialog {
  Q_OBJECT

 public:
  explicit TTransformForm(QWidget* parent = nullptr);

  // The figure to start from and the points that move (not 0 in `selected`).
  void setFigure(const model::PointArray& x, const model::PointArray& y, const model::PointArray& selected);

  editing::TransformParams params() const;
  const editing::TransformResult& result() const { return mResult; }

  // Remembers the result before it is rounded: the next transform of the
  // figure it became starts from there.
  void accept() override;

 signals:
  void resultChanged();

 private:
  void createControls();
  void valuesChanged();
  void scaleChanged(QDoubleSpinBox* changed, QDoubleSpinBox* other);
  void resetValues();

  // Every control's value, to bring back what OK last applied.
  struct Values {
    std::array<double, 7> spins{};
    std::array<bool, 5> checks{};
    bool pivotPoint = false;
  };
  Values values() const;
  void setValues(const Values& v);

  QLabel* LabelScope = nullptr;
  QDoubleSpinBox* SpinScaleX = nullptr;
  QDoubleSpinBox* SpinScaleY = nullptr;
  QCheckBox* CheckBoxScaleTogether = nullptr;
  QDoubleSpinBox* SpinRotate = nullptr;
  QCheckBox* CheckBoxMirrorX = nullptr;
  QCheckBox* CheckBoxMirrorY = nullptr;
  QDoubleSpinBox* SpinMoveX = nullptr;
  QDoubleSpinBox* SpinMoveY = nullptr;
  QCheckBox* CheckBoxCentre = nullptr;
  QCheckBox* CheckBoxFill = nullptr;
  QRadioButton* RadioPivotMass = nullptr;
  QRadioButton* RadioPivotPoint = nullptr;
  QDoubleSpinBox* SpinPivotX = nullptr;
  QDoubleSpinBox* SpinPivotY = nullptr;
  QLabel* LabelClamped = nullptr;
  QPushButton* ButtonReset = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;

  editing::ExactPoints mStart{};
  model::PointArray mSelected{};
  editing::TransformResult mResult;
  std::optional<editing::TransformResult> mLastApplied;
  Values mAppliedValues;
  bool mSettingValues = false;
};

}  // namespace laserpic::ui
