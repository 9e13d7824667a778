// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "form_builders.h"
#include "model/russian_numbers.h"
#include "model/people_y.h"

namespace laserpic::ui {
namespace {

// Captions and full-width controls start at kLeft, value boxes at kValueLeft, and each row lies
// kRowHeight below the one above.
constexpr int kLeft = 8;
constexpr int kValueLeft = 120;
constexpr int kRowHeight = 26;

// The range is set before the value: a spin box's own range would otherwise cut a start value of
// 100 or -360 before the real range arrives. Acceleration speeds up the steps while an arrow is
// held.
QDoubleSpinBox* spin(QWidget* parent, const char* name, QRect place, double low, double high, double value,
                     const QString& suffix = {}) {
  auto* s = new QDoubleSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setGeometry(place);
  s->setDecimals(1);
  s->setRange(low, high);
  s->setValue(value);
  s->setSuffix(suffix);
  s->setAccelerated(true);
  return s;
}

QCheckBox* checkBox(QWidget* parent, const char* name, QRect place, const QString& caption, bool checked) {
  return makeCheckBox(parent, QString::fromLatin1(name), place, caption, checked);
}

QPushButton* button(QWidget* parent, const char* name, QRect place, const QString& caption) {
  return makeButton(parent, QString::fromLatin1(name), place, caption);
}

}  // namespace

// Until setFigure runs, every point counts as selected. The first values() keeps the start values
// as the applied ones, so the first setFigure brings back these defaults.
TTransformForm::TTransformForm(QWidget* parent) : QDialog(parent) {
  createControls();
  mSelected.fill(1);
  mAppliedValues = values();
}

void TTransformForm::createControls() {
  setObjectName(QStringLiteral("TransformForm"));
  setWindowTitle(QStringLiteral("Преобразование"));
  setFont(classicFont(11));
  // Twelve rows of 26 plus 16 of margin: 328 pixels high.
  setFixedSize(330, 12 * kRowHeight + 16);

  int top = 8;
  // Stays empty until setFigure counts the points that move.
  LabelScope = makeLabel(this, QStringLiteral("LabelScope"), kLeft, top + 4, QString());
  LabelScope->resize(310, 16);
  top += kRowHeight;

  makeLabel(this, QStringLiteral("LabelScale"), kLeft, top + 4, QStringLiteral("Масштаб X, Y:"));
  SpinScaleX = spin(this, "SpinScaleX", QRect(kValueLeft, top, 80, 22), 1, 2000, 100, QStringLiteral(" %"));
  SpinScaleY =
      spin(this, "SpinScaleY", QRect(kValueLeft + 86, top, 80, 22), 1, 2000, 100, QStringLiteral(" %"));
  CheckBoxScaleTogether = checkBox(this, "CheckBoxScaleTogether", QRect(kValueLeft + 172, top, 40, 22),
                                   QStringLiteral("="), true);
  CheckBoxScaleTogether->setToolTip(QStringLiteral("Масштаб по X и по Y вместе"));
  top += kRowHeight;

  makeLabel(this, QStringLiteral("LabelRotate"), kLeft, top + 4, QStringLiteral("Поворот:"));
  SpinRotate = spin(this, "SpinRotate", QRect(kValueLeft, top, 80, 22), -360, 360, 0, QStringLiteral("°"));
  SpinRotate->setToolTip(QStringLiteral("Градусы, по часовой стрелке"));
  top += kRowHeight;

  CheckBoxMirrorX = checkBox(this, "CheckBoxMirrorX", QRect(kLeft, top, 300, 22),
                             QStringLiteral("Отразить слева направо"), false);
  top += kRowHeight;
  CheckBoxMirrorY = checkBox(this, "CheckBoxMirrorY", QRect(kLeft, top, 300, 22),
                             QStringLiteral("Отразить сверху вниз"), false);
  top += kRowHeight;

  makeLabel(this, QStringLiteral("LabelMove"), kLeft, top + 4, QStringLiteral("Сдвиг X, Y:"));
  SpinMoveX = spin(this, "SpinMoveX", QRect(kValueLeft, top, 80, 22), -255, 255, 0);
  SpinMoveY = spin(this, "SpinMoveY", QRect(kValueLeft + 86, top, 80, 22), -255, 255, 0);
  SpinMoveY->setToolTip(QStringLiteral("Y вверх: больше нуля - выше"));
  top += kRowHeight;

  CheckBoxCentre =
      checkBox(this, "CheckBoxCentre", QRect(kLeft, top, 140, 22), QStringLiteral("В центр"), false);
  CheckBoxFill = checkBox(this, "CheckBoxFill", QRect(kValueLeft + 30, top, 160, 22),
                          QStringLiteral("Во всё поле"), false);
  top += kRowHeight;

  makeLabel(this, QStringLiteral("LabelPivot"), kLeft, top + 4, QStringLiteral("Центр поворота и масштаба:"));
  // The caption of the pivot row takes 6 pixels less, so the two radio buttons sit close under it.
  top += kRowHeight - 6;
  RadioPivotMass = new QRadioButton(QStringLiteral("центр точек"), this);
  RadioPivotMass->setObjectName(QStringLiteral("RadioPivotMass"));
  RadioPivotMass->setGeometry(kLeft, top, 110, 22);
  RadioPivotMass->setChecked(true);
  top += kRowHeight;
  RadioPivotPoint = new QRadioButton(QStringLiteral("точка X, Y:"), this);
  RadioPivotPoint->setObjectName(QStringLiteral("RadioPivotPoint"));
  RadioPivotPoint->setGeometry(kLeft, top, 110, 22);
  auto* pivotGroup = new QButtonGroup(this);
  pivotGroup->addButton(RadioPivotMass);
  pivotGroup->addButton(RadioPivotPoint);
  SpinPivotX = spin(this, "SpinPivotX", QRect(kValueLeft, top, 80, 22), 0, 255, model::kCentre);
  // Y as the editor's readout counts it, upward: the field's centre is 128.
  SpinPivotY = spin(this, "SpinPivotY", QRect(kValueLeft + 86, top, 80, 22), 0, 255,
                    model::flipY(double(model::kCentre)));
  SpinPivotY->setToolTip(QStringLiteral("Y вверх: 0 внизу, 255 вверху, как показывает редактор"));
  top += kRowHeight;

  LabelClamped = makeLabel(this, QStringLiteral("LabelClamped"), kLeft, top + 4, QString());
  LabelClamped->resize(310, 16);
  // Red text, shown only while some points end up beyond the field.
  QPalette warning = LabelClamped->palette();
  warning.setColor(QPalette::WindowText, QColor(176, 0, 0));
  LabelClamped->setPalette(warning);
  top += kRowHeight + 4;

  ButtonReset = button(this, "ButtonReset", QRect(kLeft, top, 75, 24), QStringLiteral("Сбросить"));
  // At 330 - 8 - 160 = 162 the OK button ends at 237, 10 pixels left of Cancel at 330 - 8 - 75 =
  // 247.
  ButtonOk = button(this, "ButtonOk", QRect(330 - 8 - 160, top, 75, 24), QStringLiteral("OK"));
  ButtonOk->setDefault(true);
  ButtonCancel = button(this, "ButtonCancel", QRect(330 - 8 - 75, top, 75, 24), QStringLiteral("Отмена"));

  // The two scales are left out here: they go through scaleChanged, which keeps them locked
  // together.
  for (QDoubleSpinBox* s : {SpinRotate, SpinMoveX, SpinMoveY, SpinPivotX, SpinPivotY})
    connect(s, &QDoubleSpinBox::valueChanged, this, [this] { valuesChanged(); });
  connect(SpinScaleX, &QDoubleSpinBox::valueChanged, this, [this] { scaleChanged(SpinScaleX, SpinScaleY); });
  connect(SpinScaleY, &QDoubleSpinBox::valueChanged, this, [this] { scaleChanged(SpinScaleY, SpinScaleX); });
  for (QCheckBox* c : {CheckBoxMirrorX, CheckBoxMirrorY, CheckBoxCentre, CheckBoxFill})
    connect(c, &QCheckBox::toggled, this, [this] { valuesChanged(); });
  // Only turning the lock on copies X to Y; turning it off leaves both values as they are.
  connect(CheckBoxScaleTogether, &QCheckBox::toggled, this, [this](bool on) {
    if (on) scaleChanged(SpinScaleX, SpinScaleY);
  });
  // The two radio buttons share a group, so any switch toggles RadioPivotPoint, and this one
  // connection covers both directions.
  connect(RadioPivotPoint, &QRadioButton::toggled, this, [this] { valuesChanged(); });
  connect(ButtonReset, &QPushButton::clicked, this, [this] { resetValues(); });
  // &QDialog::accept is virtual, so OK runs this class's accept, which stores the result first.
  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// setValues runs with recalculation held back, so the result is worked out once, by the
// valuesChanged at the end.
void TTransformForm::setFigure(const model::PointArray& x, const model::PointArray& y,
                               const model::PointArray& selected) {
  // What was cancelled last time does not come back: OK repeats the values
  // last applied.
  setValues(mAppliedValues);
  // When the figure is exactly the one the last OK produced, the unrounded points of that result
  // are used, so repeated transforms do not pile up rounding. Any other figure starts from its own
  // integer points.
  const bool repeated = mLastApplied && mLastApplied->x == x && mLastApplied->y == y;
  mStart = repeated ? mLastApplied->exact : editing::exactPoints(x, y);
  mSelected = selected;
  // Nonzero entries count as selected. Only a count equal to model::kPointCount shows the
  // whole-figure caption.
  const int count =
      static_cast<int>(std::count_if(selected.begin(), selected.end(), [](auto v) { return v; }));
  LabelScope->setText(count == model::kPointCount
                          ? QStringLiteral("Изменяется вся фигура")
                          : QStringLiteral("Изменяются выделенные точки: %1").arg(count));
  valuesChanged();
}

editing::TransformParams TTransformForm::params() const {
  editing::TransformParams p;
  p.scaleXPercent = SpinScaleX->value();
  p.scaleYPercent = SpinScaleY->value();
  p.rotateDegrees = SpinRotate->value();
  p.mirrorX = CheckBoxMirrorX->isChecked();
  p.mirrorY = CheckBoxMirrorY->isChecked();
  // People count Y upward: a positive shift moves the figure up.
  p.moveX = SpinMoveX->value();
  p.moveY = -SpinMoveY->value();
  p.centre = CheckBoxCentre->isChecked();
  p.fill = CheckBoxFill->isChecked();
  // With "центр точек" chosen, pivot keeps the default of TransformParams. The Y typed upward is
  // turned back through flipY.
  if (RadioPivotPoint->isChecked()) p.pivot = QPointF(SpinPivotX->value(), model::flipY(SpinPivotY->value()));
  return p;
}

// Locked scales follow each other; the change then counts once.
void TTransformForm::scaleChanged(QDoubleSpinBox* changed, QDoubleSpinBox* other) {
  // Example with the lock on: X goes from 100 to 150. Y is set to 150 under mSettingValues, and
  // its signal reaches scaleChanged(Y, X), where the values are equal and valuesChanged returns at
  // once. Then the valuesChanged below computes the result once. The inequality test stops the two
  // boxes from setting each other back and forth.
  if (CheckBoxScaleTogether->isChecked() && other->value() != changed->value()) {
    mSettingValues = true;
    other->setValue(changed->value());
    mSettingValues = false;
  }
  valuesChanged();
}

void TTransformForm::valuesChanged() {
  // Set while several controls change together, so that each intermediate state is not transformed
  // and signalled.
  if (mSettingValues) return;
  // The transform always starts from mStart, not from the last result, so each change replaces the
  // previous preview instead of adding to it.
  mResult = editing::transformFigure(mStart, mSelected, params());
  LabelClamped->setText(mResult.clamped > 0
                            ? QStringLiteral("%1 за краем поля").arg(model::countedPoints(mResult.clamped))
                            : QString());
  // Sent on every recalculation, including one that gives the same figure.
  emit resultChanged();
}

// Both are taken before the dialog closes. The next setFigure restores these values and may start
// from this result.
void TTransformForm::accept() {
  mLastApplied = mResult;
  mAppliedValues = values();
  QDialog::accept();
}

// The order of both arrays must match the control arrays in setValues, which restores them by
// index.
TTransformForm::Values TTransformForm::values() const {
  Values v;
  v.spins = {SpinScaleX->value(), SpinScaleY->value(), SpinRotate->value(),
             SpinMoveX->value(),  SpinMoveY->value(),  SpinPivotX->value(),
             SpinPivotY->value()};
  v.checks = {CheckBoxScaleTogether->isChecked(), CheckBoxMirrorX->isChecked(), CheckBoxMirrorY->isChecked(),
              CheckBoxCentre->isChecked(), CheckBoxFill->isChecked()};
  v.pivotPoint = RadioPivotPoint->isChecked();
  return v;
}

void TTransformForm::setValues(const Values& v) {
  // Every setter below would otherwise recompute and emit. The caller recomputes once afterwards.
  mSettingValues = true;
  // The lock first, so that it does not pull one scale after the other.
  QCheckBox* checks[] = {CheckBoxScaleTogether, CheckBoxMirrorX, CheckBoxMirrorY, CheckBoxCentre, CheckBoxFill};
  for (std::size_t i = 0; i < v.checks.size(); ++i) checks[i]->setChecked(v.checks[i]);
  QDoubleSpinBox* spins[] = {SpinScaleX, SpinScaleY, SpinRotate, SpinMoveX, SpinMoveY, SpinPivotX, SpinPivotY};
  for (std::size_t i = 0; i < v.spins.size(); ++i) spins[i]->setValue(v.spins[i]);
  (v.pivotPoint ? RadioPivotPoint : RadioPivotMass)->setChecked(true);
  mSettingValues = false;
}

// The lock and the pivot coordinates keep their values; only the choice of pivot goes back to the
// centre of the points.
void TTransformForm::resetValues() {
  mSettingValues = true;
  SpinScaleX->setValue(100);
  SpinScaleY->setValue(100);
  SpinRotate->setValue(0);
  SpinMoveX->setValue(0);
  SpinMoveY->setValue(0);
  for (QCheckBox* c : {CheckBoxMirrorX, CheckBoxMirrorY, CheckBoxCentre, CheckBoxFill}) c->setChecked(false);
  RadioPivotMass->setChecked(true);
  mSettingValues = false;
  valuesChanged();
}

}  // namespace laserpic::ui
