#include "text_form.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "form_builders.h"
#include "scene_render.h"
#include "surfaces.h"

namespace laserpic::ui {
namespace {

// The single-stroke faces offered first; any installed outline family follows.
const struct {
  const char* caption;
  const char* font;
} kStrokeFaces[] = {
    {"Однолинейный прямой", "hershey:rowmans"},
    {"Однолинейный с засечками", "hershey:timesr"},
    {"Однолинейный рукописный", "hershey:scripts"},
};

constexpr int kFieldLeft = 8, kFieldTop = 8;
constexpr int kSideLeft = 276;
constexpr int kSideWidth = 236;

}  // namespace

TTextForm::TTextForm(QWidget* parent) : QDialog(parent), mPreview(kPreviewSize, false) {
  createControls();
  MemoTextChange();
}

void TTextForm::createControls() {
  setObjectName(QStringLiteral("TextForm"));
  setWindowTitle(QStringLiteral("Текст"));
  setFont(classicFont(11));
  setFixedSize(kSideLeft + kSideWidth + 8, kPreviewSize + 2 * kFieldTop);

  // The field as the editor's preview shows it: black, at full scale.
  ShapePreview = new ShapeBox(this);
  ShapePreview->setObjectName(QStringLiteral("ShapePreview"));
  ShapePreview->setGeometry(kFieldLeft - 1, kFieldTop, kPreviewSize + 2, kPreviewSize);
  PaintBoxPreview = new PaintBox(&mPreview, this);
  PaintBoxPreview->setObjectName(QStringLiteral("PaintBoxPreview"));
  PaintBoxPreview->setGeometry(kFieldLeft, kFieldTop, kPreviewSize, kPreviewSize);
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

  const int buttonTop = kFieldTop + kPreviewSize - 24;
  ButtonOk = new QPushButton(QStringLiteral("OK"), this);
  ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
  ButtonOk->setGeometry(kSideLeft + kSideWidth - 160, buttonTop, 75, 24);
  ButtonOk->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(kSideLeft + kSideWidth - 75, buttonTop, 75, 24);

  connect(MemoText, &QPlainTextEdit::textChanged, this, [this] { MemoTextChange(); });
  connect(ComboBoxFont, &QComboBox::currentIndexChanged, this, [this] { MemoTextChange(); });
  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TTextForm::fontName() const { return ComboBoxFont->currentData().toString(); }

// Every change of the text or the font rebuilds the figure and its preview.
void TTextForm::MemoTextChange() {
  mFigure = shapes::textFigure(MemoText->toPlainText(), fontName());
  mPreview.clear();
  if (mFigure.ok) {
    model::FigureModel shown;
    shown.PicX = mFigure.fit.x;
    shown.PicY = mFigure.fit.y;
    std::minstd_rand unused;
    drawPreview(mPreview, shown, SceneOptions{}, unused);
  }
  PaintBoxPreview->update();
  // An empty field is where everyone starts, not a mistake to point out.
  const bool empty = MemoText->toPlainText().isEmpty();
  LabelMessage->setText(mFigure.ok ? mFigure.warnings.join(QStringLiteral("\n"))
                        : empty    ? QString()
                                   : mFigure.error);
  ButtonOk->setEnabled(mFigure.ok);
}

}  // namespace laserpic::ui
