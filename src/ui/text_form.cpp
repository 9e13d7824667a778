// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "form_builders.h"
#include "model/people_y.h"
#include "scene_render.h"
#include "surfaces.h"

namespace laserpic::ui {
namespace {

// The single-stroke faces offered first; any installed outline family follows.
const struct {
  // The Russian name the font list shows.
  const char* caption;
  // The identifier stored as the item's data, which fontName() hands to the text functions.
  const char* font;
} kStrokeFaces[] = {
    {"Однолинейный прямой", "hershey:rowmans"},
    {"Однолинейный с засечками", "hershey:timesr"},
    {"Однолинейный рукописный", "hershey:scripts"},
};

constexpr int kFieldLeft = 8, kFieldTop = 8;
// Left edge of the right-hand column: 8 + 256 + 12 = 276.
constexpr int kSideLeft = 276;
constexpr int kSideWidth = 236;
// The placement controls take two rows under the field.
constexpr int kPlacementTop = kPreviewSize + 2 * kFieldTop;
constexpr int kPlacementHeight = 60;

}  // namespace

// The preview surface is 256 pixels square with no frame. The first rebuild runs once every
// control exists, so the message and OK's state are set before the window is shown.
TTextForm::TTextForm(QWidget* parent) : QDialog(parent), mPreview(kPreviewSize, false) {
  createControls();
  MemoTextChange();
}

void TTextForm::createControls() {
  setObjectName(QStringLiteral("TextForm"));
  setWindowTitle(QStringLiteral("Текст"));
  setFont(classicFont(11));
  // Controls are placed at fixed positions, so the window is fixed too: 276 + 236 + 8 = 520 by 272
  // + 60 = 332.
  setFixedSize(kSideLeft + kSideWidth + 8, kPlacementTop + kPlacementHeight);

  // The field as the editor's preview shows it: black, at full scale.
  ShapePreview = new ShapeBox(this);
  ShapePreview->setObjectName(QStringLiteral("ShapePreview"));
  // Created before the paint box, so it lies beneath it; the paint box has no background, so this
  // box's black fill and white outline show where the preview draws nothing, the outline's side
  // columns sticking out one pixel on each side.
  ShapePreview->setGeometry(kFieldLeft - 1, kFieldTop, kPreviewSize + 2, kPreviewSize);
  PaintBoxPreview = new PaintBox(&mPreview, this);
  PaintBoxPreview->setObjectName(QStringLiteral("PaintBoxPreview"));
  PaintBoxPreview->setGeometry(kFieldLeft, kFieldTop, kPreviewSize, kPreviewSize);
  // Display only: clicks on the preview go to the window beneath.
  PaintBoxPreview->setAttribute(Qt::WA_TransparentForMouseEvents);

  makeLabel(this, QStringLiteral("LabelText"), kSideLeft, kFieldTop,
            QStringLiteral("Текст (строк может быть несколько):"));
  MemoText = new QPlainTextEdit(this);
  MemoText->setObjectName(QStringLiteral("MemoText"));
  MemoText->setGeometry(kSideLeft, kFieldTop + 16, kSideWidth, 64);
  MemoText->setTabChangesFocus(true);

  makeLabel(this, QStringLiteral("LabelFont"), kSideLeft, kFieldTop + 88, QStringLiteral("Шрифт:"));
  ComboBoxFont = new QComboBox(this);
  ComboBoxFont->setObjectName(QStringLiteral("ComboBoxFont"));
  ComboBoxFont->setGeometry(kSideLeft, kFieldTop + 104, kSideWidth, 22);
  for (const auto& face : kStrokeFaces)
    ComboBoxFont->addItem(QString::fromUtf8(face.caption), QString::fromLatin1(face.font));
  ComboBoxFont->insertSeparator(ComboBoxFont->count());
  // The families follow the separator, each one's name serving as both text and data.
  for (const QString& family : QFontDatabase::families())
    if (!QFontDatabase::isPrivateFamily(family)) ComboBoxFont->addItem(family, family);

  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setGeometry(kSideLeft, kFieldTop + 134, kSideWidth, 88);
  LabelMessage->setWordWrap(true);
  LabelMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette warning = LabelMessage->palette();
  warning.setColor(QPalette::WindowText, QColor(176, 0, 0));
  LabelMessage->setPalette(warning);

  // 8 + 256 - 24 = 240, so the buttons' bottom edge meets the field's at 264.
  const int buttonTop = kFieldTop + kPreviewSize - 24;
  ButtonOk = new QPushButton(QStringLiteral("OK"), this);
  ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
  // OK at 512 - 160 = 352 and Cancel at 512 - 75 = 437, both 75 wide, 10 pixels apart.
  ButtonOk->setGeometry(kSideLeft + kSideWidth - 160, buttonTop, 75, 24);
  ButtonOk->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(kSideLeft + kSideWidth - 75, buttonTop, 75, 24);

  makeLabel(this, QStringLiteral("LabelHeight"), kFieldLeft, kPlacementTop + 4,
            QStringLiteral("Высота букв:"));
  SpinBoxHeight = new QSpinBox(this);
  SpinBoxHeight->setObjectName(QStringLiteral("SpinBoxHeight"));
  SpinBoxHeight->setGeometry(kFieldLeft + 92, kPlacementTop, 112, 22);
  SpinBoxHeight->setRange(0, 255);
  // 0 is today's fit: the text as large as the field allows.
  SpinBoxHeight->setSpecialValueText(QStringLiteral("во всё поле"));
  SpinBoxHeight->setToolTip(QStringLiteral("Высота заглавной буквы в единицах поля (0..255)"));

  CheckBoxAdd =
      makeCheckBox(this, QStringLiteral("CheckBoxAdd"), QRect(kSideLeft, kPlacementTop, kSideWidth, 22),
                   QStringLiteral("Добавить к фигуре"), false);
  CheckBoxAdd->setToolTip(QStringLiteral("Текст встанет рядом с фигурой редактора, а не вместо неё"));

  makeLabel(this, QStringLiteral("LabelPlace"), kFieldLeft, kPlacementTop + 34, QStringLiteral("Положение:"));
  RadioButtonFieldCentre = new QRadioButton(QStringLiteral("по центру поля"), this);
  RadioButtonFieldCentre->setObjectName(QStringLiteral("RadioButtonFieldCentre"));
  RadioButtonFieldCentre->setGeometry(kFieldLeft + 92, kPlacementTop + 30, 130, 22);
  RadioButtonFieldCentre->setChecked(true);
  RadioButtonPoint = new QRadioButton(QStringLiteral("центр в точке X, Y:"), this);
  RadioButtonPoint->setObjectName(QStringLiteral("RadioButtonPoint"));
  RadioButtonPoint->setGeometry(kFieldLeft + 226, kPlacementTop + 30, 140, 22);
  SpinBoxX = new QSpinBox(this);
  SpinBoxX->setObjectName(QStringLiteral("SpinBoxX"));
  SpinBoxX->setGeometry(kSideLeft + 102, kPlacementTop + 30, 64, 22);
  SpinBoxY = new QSpinBox(this);
  SpinBoxY->setObjectName(QStringLiteral("SpinBoxY"));
  SpinBoxY->setGeometry(kSideLeft + 172, kPlacementTop + 30, 64, 22);
  // The point spin boxes stay disabled until RadioButtonPoint is checked; its toggled handler
  // enables them.
  for (QSpinBox* box : {SpinBoxX, SpinBoxY}) {
    box->setRange(0, 255);
    box->setEnabled(false);
  }
  // Y as the editor's readout counts it, upward: the field's centre is 128.
  SpinBoxX->setValue(model::kCentre);
  SpinBoxY->setValue(model::flipY(int(model::kCentre)));
  SpinBoxY->setToolTip(QStringLiteral("Y вверх: 0 внизу, 255 вверху, как показывает редактор"));

  // The signals are connected only after the initial values are set, so those setValue calls do
  // not rebuild anything before the constructor's own call.
  connect(MemoText, &QPlainTextEdit::textChanged, this, [this] { MemoTextChange(); });
  for (QSpinBox* box : {SpinBoxHeight, SpinBoxX, SpinBoxY})
    connect(box, &QSpinBox::valueChanged, this, [this] { MemoTextChange(); });
  // toggled fires both when the button is checked and when it is unchecked, so this one handler
  // enables or disables the boxes in step with it.
  connect(RadioButtonPoint, &QRadioButton::toggled, this, [this](bool atPoint) {
    SpinBoxX->setEnabled(atPoint);
    SpinBoxY->setEnabled(atPoint);
    MemoTextChange();
  });
  connect(CheckBoxAdd, &QCheckBox::toggled, this, [this] { MemoTextChange(); });
  connect(ComboBoxFont, &QComboBox::currentIndexChanged, this, [this] { MemoTextChange(); });
  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TTextForm::fontName() const { return ComboBoxFont->currentData().toString(); }

// Height 0 is passed on unchanged. The centre is set only for "at a point"; the Y box counts
// upward, so flipY turns it back into the field's coordinate.
shapes::TextPlacement TTextForm::placement() const {
  shapes::TextPlacement out;
  out.height = SpinBoxHeight->value();
  if (RadioButtonPoint->isChecked())
    out.centre = QPointF(SpinBoxX->value(), model::flipY(double(SpinBoxY->value())));
  return out;
}

// Rebuilds only when adding, since otherwise the base figure is not read.
void TTextForm::setFigureToAddTo(const model::PointArray& x, const model::PointArray& y) {
  mBaseX = x;
  mBaseY = y;
  if (CheckBoxAdd->isChecked()) MemoTextChange();
}

// Every change of the text, the font or the placement rebuilds the figure
// and its preview, which shows what "OK" puts in the editor.
void TTextForm::MemoTextChange() {
  const QString text = MemoText->toPlainText();
  mFigure = CheckBoxAdd->isChecked()
                ? shapes::textAddedToFigure(mBaseX, mBaseY, text, fontName(), placement())
                : shapes::textFigure(text, fontName(), placement());
  // drawPreview draws over what the surface holds, so it is cleared first; a failed figure leaves
  // the preview empty.
  mPreview.clear();
  if (mFigure.ok) {
    model::FigureModel shown;
    // Default options turn hot points off, so drawPreview never draws on the generator and an
    // unseeded one is enough.
    shown.PicX = mFigure.fit.x;
    shown.PicY = mFigure.fit.y;
    std::minstd_rand unused;
    drawPreview(mPreview, shown, SceneOptions{}, unused);
  }
  PaintBoxPreview->update();
  // An empty field is where everyone starts, not a mistake to point out.
  const bool empty = MemoText->toPlainText().isEmpty();
  // Warnings are shown one per line on success; the error is shown on failure, unless the text is
  // empty.
  LabelMessage->setText(mFigure.ok ? mFigure.warnings.join(QStringLiteral("\n"))
                        : empty    ? QString()
                                   : mFigure.error);
  // OK is enabled only for a figure marked ok, so the editor never takes a failed one.
  ButtonOk->setEnabled(mFigure.ok);
}

}  // namespace laserpic::ui
