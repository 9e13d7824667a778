// SPDX-License-Identifier: GPL-3.0-or-later
// Creation of every control of the editor window at its fixed place.
// Controls do not move or grow when the window is resized.
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "base_form.h"
#include "form_builders.h"
#include "group_frame_style.h"
#include "scene_render.h"
#include "surfaces.h"

namespace laserpic::ui {
namespace {

// Every slider built by slider() gets this height; only the width changes from call to call.
constexpr int kScrollBarHeight = 16;

// Default width 23 and no toggle give a plain push button; the calls that differ pass 25 (the
// polygon button) and 33 (SpeedButton128). The Latin-1 name becomes the object name, which is how
// the tests find each control by its member name.
QToolButton* toolButton(QWidget* parent, const char* name, int left, int top, const QString& hint,
                        bool toggle = false, int width = 23) {
  return makeToolButton(parent, QString::fromLatin1(name), left, top, hint, toggle, width);
}

QLabel* label(QWidget* parent, const char* name, int left, int top, const QString& caption) {
  return makeLabel(parent, QString::fromLatin1(name), left, top, caption);
}

// The range is set before the position, so setValue lands inside it; QScrollBar clamps an
// out-of-range position to the nearest end. The arrows step by 1 and clicks on the track by
// largeStep, e.g. ScrollBarOption (1..254, starting at 120, step 10) goes from 120 to 130 on one
// track click.
QScrollBar* slider(QWidget* parent, const char* name, int left, int top, int width, int min, int max,
                   int position, int largeStep = 1) {
  auto* s = new QScrollBar(Qt::Horizontal, parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setGeometry(left, top, width, kScrollBarHeight);
  s->setRange(min, max);
  s->setValue(position);
  s->setSingleStep(1);
  s->setPageStep(largeStep);
  return s;
}

// The checked state is set last, after the box is placed and sized, and the box is built with no
// handler attached here.
QCheckBox* checkBox(QWidget* parent, const char* name, int left, int top, const QString& caption,
                    bool checked) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QString::fromLatin1(name));
  c->move(left, top);
  // A box without caption is just its indicator, sized at once; one with a
  // caption is sized to it when first shown, like the labels.
  if (caption.isEmpty()) c->adjustSize();
  c->setChecked(checked);
  return c;
}

// Each bevel is 217 by 2; at left 8 inside the 233-wide tools panel it ends at 225, which leaves 8
// pixels on each side.
QFrame* bevel(QWidget* parent, const char* name, int left, int top) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  f->setGeometry(left, top, 217, 2);
  return f;
}

// Every group box shares the style from groupFrameStyle() and gets a fixed geometry, like the
// other controls.
QGroupBox* groupBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QString& caption) {
  auto* g = new QGroupBox(caption, parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setStyle(groupFrameStyle());
  g->setGeometry(left, top, width, height);
  return g;
}

// The colour list: a narrow box whose drop-down list is wider, with the
// swatches at their own size. The list is set up when it first drops down:
// making it costs as much as several controls, and most runs never open it.
// The closed box shows the swatch alike at either icon size.
class ColourListBox : public QComboBox {
 public:
  // Only stores the list width and swatch size; the work is left to the first showPopup.
  ColourListBox(QWidget* parent, int listWidth, QSize swatch)
      : QComboBox(parent), mListWidth(listWidth), mSwatch(swatch) {}

  // The icon size is changed only when it differs, so later openings skip that step. The minimum
  // width is set each time, which keeps the list 140 wide while the box itself is 41.
  void showPopup() override {
    if (iconSize() != mSwatch) setIconSize(mSwatch);
    view()->setMinimumWidth(mListWidth);
    QComboBox::showPopup();
  }

 private:
  // Width of the dropped-down list, independent of the box's own width.
  int mListWidth;
  // Icon size the list uses once opened; until then the box keeps its default icon size.
  QSize mSwatch;
};

// A bold label in a colour of its own, optionally at another point size.
void emphasise(QLabel* l, const QColor& color, int pointSize = 0) {
  // The palette is copied, changed and set back, because QLabel draws its text with the WindowText
  // role. A pointSize of 0 keeps the label's inherited size, so only LabelInsdel (size 10) changes
  // size.
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  QFont bold = l->font();
  bold.setBold(true);
  if (pointSize > 0) bold.setPointSize(pointSize);
  l->setFont(bold);
}

// A 16 by 12 patch of the colour in a black outline. Set pixel by pixel: a
// painter for each of the 32 entries of the list was a noticeable part of the
// start.
constexpr QSize kSwatchSize(16, 12);

// RGB32 has no alpha, so the patch is fully opaque. The loops hard-code the 16 by 12 of
// kSwatchSize: rows 0 and 11 and columns 0 and 15 form the outline, and the inner 14 by 10 keeps
// the colour. Changing kSwatchSize means changing these numbers too.
QIcon colorSwatch(const QColor& color) {
  QImage image(kSwatchSize, QImage::Format_RGB32);
  image.fill(color);
  const QRgb outline = qRgb(0, 0, 0);
  for (int x = 0; x < 16; ++x) {
    image.setPixel(x, 0, outline);
    image.setPixel(x, 11, outline);
  }
  for (int y = 0; y < 12; ++y) {
    image.setPixel(0, y, outline);
    image.setPixel(15, y, outline);
  }
  return QIcon(QPixmap::fromImage(image));
}

// The colour list: the standard sixteen, the four extended ones and the
// system colours of the current palette.
void fillColorList(QComboBox* box) {
  // Twenty fixed colours; with the twelve palette roles below they make the 32 entries. Each item
  // carries its QColor as item data, next to its caption.
  const struct {
    const char* name;
    QColor color;
  } colors[] = {
      {"Чёрный", QColor(0, 0, 0)},
      {"Бордовый", QColor(128, 0, 0)},
      {"Зелёный", QColor(0, 128, 0)},
      {"Оливковый", QColor(128, 128, 0)},
      {"Тёмно-синий", QColor(0, 0, 128)},
      {"Фиолетовый", QColor(128, 0, 128)},
      {"Сине-зелёный", QColor(0, 128, 128)},
      {"Серый", QColor(128, 128, 128)},
      {"Серебристый", QColor(192, 192, 192)},
      {"Красный", QColor(255, 0, 0)},
      {"Лаймовый", QColor(0, 255, 0)},
      {"Жёлтый", QColor(255, 255, 0)},
      {"Синий", QColor(0, 0, 255)},
      {"Фуксия", QColor(255, 0, 255)},
      {"Голубой", QColor(0, 255, 255)},
      {"Белый", QColor(255, 255, 255)},
      {"Светло-зелёный", QColor(192, 220, 192)},
      {"Небесно-голубой", QColor(166, 202, 240)},
      {"Кремовый", QColor(255, 251, 240)},
      {"Серый средний", QColor(160, 160, 164)},
  };
  for (const auto& c : colors) box->addItem(colorSwatch(c.color), QString::fromUtf8(c.name), c.color);
  // The palette is read once, here, so the system entries keep the colours they had when the list
  // was filled.
  const QPalette pal = box->palette();
  const struct {
    const char* name;
    QPalette::ColorRole role;
  } system[] = {
      {"Фон окна", QPalette::Window},     {"Текст окна", QPalette::WindowText},
      {"Фон поля ввода", QPalette::Base}, {"Текст поля ввода", QPalette::Text},
      {"Кнопка", QPalette::Button},       {"Текст кнопки", QPalette::ButtonText},
      {"Выделение", QPalette::Highlight}, {"Выделенный текст", QPalette::HighlightedText},
      {"Тень", QPalette::Shadow},         {"Светлый край", QPalette::Light},
      {"Тёмный край", QPalette::Dark},    {"Фон подсказки", QPalette::ToolTipBase},
  };
  for (const auto& s : system) {
    const QColor color = pal.color(s.role);
    box->addItem(colorSwatch(color), QString::fromUtf8(s.name), color);
  }
  // Selects black, the first entry added.
  box->setCurrentIndex(0);
}

}  // namespace

// Creation order is stacking order: a later sibling draws over an earlier one. The tools panel is
// made last so that, when shown, it lies over the preview it overlaps.
void TBaseForm::createControls() {
  setObjectName(QStringLiteral("BaseForm"));
  // The font is set before any child exists, so every control made below inherits it unless it
  // sets its own.
  setFont(classicFont(11));
  // The client area; with a common frame and caption the window is 822 by 581.
  resize(814, 554);
  // A fixed place on the screen, just as the controls have fixed places in the window.
  move(192, 105);
  createToolRow();
  createWorkArea();
  createFigureGroup();
  createSecondHalfGroup();
  createToolsPanel();
}

// The row of tool buttons, readouts and the preview colour along the top edge.
void TBaseForm::createToolRow() {
  // Buttons sit 24 apart along the top edge (2, 24, 48, 72, 96, 120), each 23 wide by default.
  SpeedButtonLoadPicture = toolButton(this, "SpeedButtonLoadPicture", 2, 0,
                                      QStringLiteral("Вставить картинку-подложку для обрисовки"));
  SpeedButtonOpenPic = toolButton(this, "SpeedButtonOpenPic", 24, 0,
                                  QStringLiteral("Открыть файл лазерной картинки для редактирования"));
  SpeedButtonSavePic =
      toolButton(this, "SpeedButtonSavePic", 48, 0, QStringLiteral("Сохранить файл лазерной картинки"));
  SpeedButtonLink = toolButton(this, "SpeedButtonLink", 72, 0,
                               QStringLiteral("Загрузить картинку лазера в автономное устройство"));
  SpeedButtonUstProgram = toolButton(this, "SpeedButtonUstProgram", 96, 0,
                                     QStringLiteral("Установить запрограммированную лазерную картинку"));
  // Hidden but kept; SpeedButtonAddPic takes the same left edge, 96.
  SpeedButtonUstProgram->hide();
  // In the hidden button's room, the nearest free one to open.
  SpeedButtonAddPic = toolButton(this, "SpeedButtonAddPic", 96, 0,
                                 QStringLiteral("Добавить к фигуре рисунок из файла (.fgr, .ild, .svg)"));
  SpeedButtonUndo = toolButton(this, "SpeedButtonUndo", 120, 0, QStringLiteral("вернуть прежнюю картинку"));

  // The captions are placeholders; showHit puts the found point's name into LabelPoint.
  LabelPoint = label(this, "LabelPoint", 152, 8, QStringLiteral("LabelPoint"));
  emphasise(LabelPoint, Qt::red);
  // An explicit size fixes the room: 152 + 64 = 216, where LabelPosX starts, and 216 + 56 = 272
  // for LabelPosY.
  LabelPoint->resize(64, 13);
  LabelPosX = label(this, "LabelPosX", 216, 8, QStringLiteral("LabelPosX"));
  LabelPosX->resize(56, 13);
  LabelPosY = label(this, "LabelPosY", 272, 8, QStringLiteral("LabelPosY"));
  LabelPosY->resize(56, 13);

  SpeedButtonInsertPoint =
      toolButton(this, "SpeedButtonInsertPoint", 328, 0, QStringLiteral("Вставить точку"));
  // Fills the gap between the insert button (328 to 351) and the delete button at 385: 355 + 30 =
  // 385.
  LabelInsdel = label(this, "LabelInsdel", 355, 4, QStringLiteral("no"));
  emphasise(LabelInsdel, Qt::blue, 10);
  LabelInsdel->setToolTip(QStringLiteral("номер редактируемой точки"));
  LabelInsdel->resize(30, 16);
  SpeedButtonDeletePoint =
      toolButton(this, "SpeedButtonDeletePoint", 385, 0, QStringLiteral("Удалить точку"));
  SpeedButton16 = toolButton(this, "SpeedButton16", 408, 0,
                             QStringLiteral("Вставить картинку из буфера в текущую сцену"));
  // Hidden; SpeedButtonRedo takes its left edge, 408.
  SpeedButton16->hide();
  SpeedButton15 = toolButton(this, "SpeedButton15", 432, 0, QStringLiteral("Копировать картинку в буфер"));
  // Hidden; SpeedButtonBeam takes its left edge, 432.
  SpeedButton15->hide();
  // Redo in the first hidden button's room: the nearest free one to undo.
  SpeedButtonRedo = toolButton(this, "SpeedButtonRedo", 408, 0, QStringLiteral("вернуть отменённое изменение"));
  // The view "Луч" in the second hidden button's room, which stays hidden.
  SpeedButtonBeam =
      toolButton(this, "SpeedButtonBeam", 432, 0, QStringLiteral("Луч: как устройство нарисует фигуру"));
  // These three pass toggle = true and so stay down between clicks; the view options read that
  // state.
  SpeedButtonPicVisible = toolButton(this, "SpeedButtonPicVisible", 456, 0,
                                     QStringLiteral("включить - выключить  картинку"), true);
  SpeedButtonWeb =
      toolButton(this, "SpeedButtonWeb", 480, 0, QStringLiteral("включить - выключить  сетку"), true);
  SpeedButtonDirect = toolButton(this, "SpeedButtonDirect", 504, 0,
                                 QStringLiteral("Выбирает направление захвата точки"), true);
  SpeedButtonRotatePoints = toolButton(this, "SpeedButtonRotatePoints", 528, 0,
                                       QStringLiteral("Сместить начальную точку по контуру"));
  SpeedButtonNormalPoints = toolButton(this, "SpeedButtonNormalPoints", 550, 0,
                                       QStringLiteral("Нормализация расстояний между точками"));
  SpeedButtonNormaliz =
      toolButton(this, "SpeedButtonNormaliz", 574, 0, QStringLiteral("Пересчитать точки"), true);
  // Hidden and a toggle, so it stays up unless set from code.
  SpeedButtonNormaliz->hide();

  // Covers 600 to 713, the same room as the text, trace, transform and even-spacing buttons; it is
  // hidden below.
  ComboBoxLenght = new QComboBox(this);
  ComboBoxLenght->setObjectName(QStringLiteral("ComboBoxLenght"));
  ComboBoxLenght->setGeometry(600, 0, 113, 21);
  ComboBoxLenght->addItems({QStringLiteral("256  точек"), QStringLiteral("512  точек"),
                            QStringLiteral("1024 точки"), QStringLiteral("2048 точек")});
  // Its text shows while no item is chosen; an editable list would build a
  // line edit for a control that is never shown.
  ComboBoxLenght->setPlaceholderText(QStringLiteral("Длинна фигуры"));
  // Index -1 means no item is chosen, which is what makes the placeholder show.
  ComboBoxLenght->setCurrentIndex(-1);
  ComboBoxLenght->hide();

  // Pictures from words and from the background picture, in the free room
  // before the colour list (the hidden list above draws nothing there).
  SpeedButtonText = toolButton(this, "SpeedButtonText", 600, 0, QStringLiteral("Текст"));
  // 24 apart again: 600, 624, 648, 672; the last ends at 695, before the colour list at 712.
  SpeedButtonTrace = toolButton(this, "SpeedButtonTrace", 624, 0, QStringLiteral("Обвести фон"));
  // Transforming and respacing the figure, in the room left before the list.
  SpeedButtonTransform = toolButton(this, "SpeedButtonTransform", 648, 0, QStringLiteral("Преобразование"));
  SpeedButtonEvenLength =
      toolButton(this, "SpeedButtonEvenLength", 672, 0, QStringLiteral("Равномерно по длине"));

  // The closed box is only 41 wide, enough for a swatch and the arrow; the 140-wide list opens
  // from it.
  ColorBoxShapeView = new ColourListBox(this, 140, kSwatchSize);
  ColorBoxShapeView->setObjectName(QStringLiteral("ColorBoxShapeView"));
  ColorBoxShapeView->setGeometry(712, 0, 41, 22);
  ColorBoxShapeView->setToolTip(QStringLiteral("Цвет поля просмотра"));
  fillColorList(ColorBoxShapeView);

  // A toggle: its state decides whether GroupBoxTools is shown.
  SpeedButtonTools =
      toolButton(this, "SpeedButtonTools", 752, 0, QStringLiteral("Дополнительные Опции "), true);
  SpeedButtonAbout = toolButton(this, "SpeedButtonAbout", 773, 0, QStringLiteral("О программе"));
}

// The drawing area, the preview and what lies beneath them, bottom to top:
// the background picture under the drawing area, the field under the preview.
void TBaseForm::createWorkArea() {
  // Made before PaintBoxDraw so the background picture lies beneath the drawing area. It stays
  // hidden until a picture is shown.
  ImageDraw = new PictureBox(this);
  ImageDraw->setObjectName(QStringLiteral("ImageDraw"));
  ImageDraw->setGeometry(48, 72, 385, 433);
  ImageDraw->hide();

  // The box draws the form's own mDrawSurface, so what FullReturn renders there is what appears in
  // the drawing area.
  PaintBoxDraw = new PaintBox(&mDrawSurface, this);
  PaintBoxDraw->setObjectName(QStringLiteral("PaintBoxDraw"));
  PaintBoxDraw->setGeometry(8, 24, kDrawAreaSize, kDrawAreaSize);

  // The field is 258 wide at 543 and the preview 256 wide at 544, so the field shows one pixel on
  // each side and none above or below.
  ShapeView = new ShapeBox(this);
  ShapeView->setObjectName(QStringLiteral("ShapeView"));
  ShapeView->setGeometry(543, 32, 258, 256);

  PaintBoxView = new PaintBox(&mViewSurface, this);
  PaintBoxView->setObjectName(QStringLiteral("PaintBoxView"));
  PaintBoxView->setGeometry(544, 32, 256, 256);
  PaintBoxView->setMouseTracking(false);
  // Mouse events pass through the preview to ShapeView beneath it; with tracking off, the preview
  // gets no moves of its own.
  PaintBoxView->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Fires every two seconds from creation on and is never stopped here; the work on each tick is
  // TimerPointOffTimer.
  TimerPointOff = new QTimer(this);
  TimerPointOff->setObjectName(QStringLiteral("TimerPointOff"));
  TimerPointOff->setInterval(2000);
  TimerPointOff->start();
}

// "Начальная  фигура ": the figure buttons, the generator sliders and the status.
void TBaseForm::createFigureGroup() {
  GroupBoxMade = groupBox(this, "GroupBoxMade", 544, 299, 257, 238, QStringLiteral("Начальная  фигура "));
  // Exclusive: pressing one figure button releases the one that was down, so exactly one stays
  // down. SpeedButtonOffMade starts down.
  FigureButtons = new QButtonGroup(this);
  FigureButtons->setExclusive(true);
  const struct {
    const char* name;
    const char* hint;
    // A pointer to member lets one loop both create each button and store it in its field.
    QToolButton* TBaseForm::*member;
  } figures[] = {
      {"SpeedButtonOffMade", "Отключить создание", &TBaseForm::SpeedButtonOffMade},
      {"SpeedButtonFigura", "Форма для рисования первой фигуры", &TBaseForm::SpeedButtonFigura},
      {"SpeedButtonCucle", "Создать фигуру  круг", &TBaseForm::SpeedButtonCucle},
      {"SpeedButtonLines", "Создать горизонтальную линию ", &TBaseForm::SpeedButtonLines},
      {"SpeedButtonLinesVert", "Создать вертикальную линию ", &TBaseForm::SpeedButtonLinesVert},
      {"SpeedButtonPoints", "Все точки в центре", &TBaseForm::SpeedButtonPoints},
      {"SpeedButtonStars", "Создать звезду", &TBaseForm::SpeedButtonStars},
      {"SpeedButtonTreug", "Создать фигуру  многоугольник", &TBaseForm::SpeedButtonTreug},
  };
  // Buttons start at 16 and step by 24: OffMade 16, Figura 40, and so on up to Treug at 16 + 7 *
  // 24 = 184, the only one 25 wide.
  int left = 16;
  for (const auto& f : figures) {
    const bool polygon = f.member == &TBaseForm::SpeedButtonTreug;
    QToolButton* b =
        toolButton(GroupBoxMade, f.name, left, 24, QString::fromUtf8(f.hint), true, polygon ? 25 : 23);
    FigureButtons->addButton(b);
    this->*f.member = b;
    left += 24;
  }
  SpeedButtonOffMade->setChecked(true);
  // Hidden buttons stay in the group, so their handlers are still connected and the group still
  // holds them.
  SpeedButtonStars->hide();
  SpeedButtonTreug->hide();

  // Both size sliders run from 20 to 250, start at 200 and move by 20 per track click. LabelSizeX
  // and LabelSizeY start showing "200" to match.
  ScrollBarGorzFigura = slider(GroupBoxMade, "ScrollBarGorzFigura", 24, 52, 137, 20, 250, 200, 20);
  ScrollBarVertFigura = slider(GroupBoxMade, "ScrollBarVertFigura", 24, 72, 137, 20, 250, 200, 20);
  // Option starts at 120 and Mode at 5, matching the captions of LabelOption and LabelMode;
  // SpeedButtonCucle, SpeedButtonLines, SpeedButtonLinesVert and SpeedButtonTreug later move them
  // from code.
  ScrollBarOption = slider(GroupBoxMade, "ScrollBarOption", 24, 92, 137, 1, 254, 120, 10);
  ScrollBarMode = slider(GroupBoxMade, "ScrollBarMode", 24, 112, 137, 1, 12, 5, 10);
  ScrollBarOption->setToolTip(QStringLiteral("Опция создаваемого объекта"));
  ScrollBarMode->setToolTip(QStringLiteral("Опция создаваемого объекта"));
  ScrollBarOption->hide();
  ScrollBarMode->hide();
  ScrollBarSizeIn = slider(GroupBoxMade, "ScrollBarSizeIn", 88, 136, 66, 1, 200, 10, 1);
  ScrollBarSizeIn->hide();

  LabelVertFiru = label(GroupBoxMade, "LabelVertFiru", 168, 53, QStringLiteral("Размер  X  "));
  LabelGorFigu = label(GroupBoxMade, "LabelGorFigu", 168, 73, QStringLiteral("Размер Y "));
  LabelSdvig = label(GroupBoxMade, "LabelSdvig", 168, 93, QStringLiteral("Позиция"));
  LabelCorn = label(GroupBoxMade, "LabelCorn", 168, 113, QStringLiteral("Опция"));
  LabelSizeX = label(GroupBoxMade, "LabelSizeX", 225, 53, QStringLiteral("200"));
  LabelSizeY = label(GroupBoxMade, "LabelSizeY", 225, 73, QStringLiteral("200"));
  LabelOption = label(GroupBoxMade, "LabelOption", 225, 93, QStringLiteral("120"));
  LabelMode = label(GroupBoxMade, "LabelMode", 225, 113, QStringLiteral("5"));
  LabelSizeIn = label(GroupBoxMade, "LabelSizeIn", 160, 137, QStringLiteral("200"));
  LabelSizeInL = label(GroupBoxMade, "LabelSizeInL", 160, 150, QStringLiteral("Размер внутренний"));
  // Readouts share one 28 by 13 box, so a three-digit value such as 250 fits beside its caption.
  for (QLabel* l : {LabelSizeX, LabelSizeY, LabelOption, LabelMode, LabelSizeIn}) l->resize(28, 13);
  // The hidden labels belong to the hidden sliders, so the captions shown match the controls
  // shown.
  for (QLabel* l : {LabelSdvig, LabelCorn, LabelOption, LabelMode, LabelSizeIn, LabelSizeInL}) l->hide();

  // Sits between the two size rows (52 and 72) and starts checked, so at first moving either size
  // slider moves the other to the same value.
  CheckBoxSizeTogeze = checkBox(GroupBoxMade, "CheckBoxSizeTogeze", 5, 62, QString(), true);
  Label13 = label(GroupBoxMade, "Label13", 8, 50, QStringLiteral("П"));
  LabelT1 = label(GroupBoxMade, "LabelT1", 8, 76, QStringLiteral("L"));
  // FigureGreate writes its status here, e.g. " Start >= Finish "; 200 wide so that text fits.
  LabelStatus = label(GroupBoxMade, "LabelStatus", 24, 136, QStringLiteral("LabelStatus"));
  LabelStatus->resize(200, 13);
}

// "Дописывание второй ": the second-half toggle and its mirrors, never shown.
void TBaseForm::createSecondHalfGroup() {
  // Never shown, yet figureParams and MadeHalf read its toggles, so their starting state (all up)
  // shapes every generated figure.
  GroupBox1 = groupBox(this, "GroupBox1", 600, 455, 129, 82, QStringLiteral("Дописывание второй "));
  LabelPen2 = label(GroupBox1, "LabelPen2", 8, 16, QStringLiteral(" части точек 128-255 "));
  const QString mirrorHint = QStringLiteral("зеркальное отражение  второй половины фигуры");
  SpeedButtonmirrVert = toolButton(GroupBox1, "SpeedButtonmirrVert", 8, 34, mirrorHint, true);
  SpeedButtonMirrGor = toolButton(GroupBox1, "SpeedButtonMirrGor", 32, 34, mirrorHint, true);
  SpeedButton128 = toolButton(GroupBox1, "SpeedButton128", 64, 34,
                              QStringLiteral("On\\Off повторения второй половины фигуры"), true, 33);
  // The empty icon lets the button show its text "128" instead.
  SpeedButton128->setIcon(QIcon());
  SpeedButton128->setText(QStringLiteral("128"));
  // Runs from -10 to 10 and starts at the middle, 0; with no largeStep given, a track click moves
  // it by 1.
  ScrollBarHalf128 = slider(GroupBox1, "ScrollBarHalf128", 8, 60, 113, -10, 10, 0);
  GroupBox1->hide();
}

// The tools panel, hidden until SpeedButtonTools is down.
void TBaseForm::createToolsPanel() {
  // At 483,64 and 233 by 273 it overlaps the left part of the preview, which is why it is created
  // last.
  GroupBoxTools = groupBox(this, "GroupBoxTools", 483, 64, 233, 273,
                           QStringLiteral("Установка параметров кнопок и функций"));
  GroupBoxTools->setToolTip(QStringLiteral("Регулировать размер пропрционально"));
  // Without autoFillBackground the group box would not paint the Window colour set below, and the
  // panel would stay see-through over the preview.
  GroupBoxTools->setAutoFillBackground(true);
  {
    QPalette pal = GroupBoxTools->palette();
    pal.setColor(QPalette::Window, QColor(192, 220, 192));
    GroupBoxTools->setPalette(pal);
  }
  // The bevels at 16, 72 and 128 split the panel into three sections: the start-point shift, the
  // background size, and the interpolator with the marking options.
  BevelUp = bevel(GroupBoxTools, "BevelUp", 8, 16);
  BevelPix = bevel(GroupBoxTools, "BevelPix", 8, 72);
  BevelAttr = bevel(GroupBoxTools, "BevelAttr", 8, 128);
  LabelRotatePoints = label(GroupBoxTools, "LabelRotatePoints", 8, 32, QStringLiteral("Смещение на "));
  LabelPixel = label(GroupBoxTools, "LabelPixel", 80, 32, QStringLiteral("1   "));
  LabelPoints = label(GroupBoxTools, "LabelPoints", 104, 32, QStringLiteral("точек"));
  // Runs from 1 to 127 and starts at 1, matching the caption "1" of LabelPixel.
  ScrollBarPixel = slider(GroupBoxTools, "ScrollBarPixel", 8, 48, 129, 1, 127, 1);
  LabelRazmer = label(GroupBoxTools, "LabelRazmer", 8, 88, QStringLiteral("Размер картинки-подложки"));
  // Both size sliders run from 100 to 500 and start at 300. The Y slider is hidden and the lock
  // box between them starts checked.
  ScrollBarRazmX = slider(GroupBoxTools, "ScrollBarRazmX", 8, 104, 95, 100, 500, 300);
  CheckBoxTogez = checkBox(GroupBoxTools, "CheckBoxTogez", 109, 104, QString(), true);
  ScrollBarRazmY = slider(GroupBoxTools, "ScrollBarRazmY", 128, 104, 97, 100, 500, 300);
  ScrollBarRazmY->hide();
  LabelTxtInter = label(GroupBoxTools, "LabelTxtInter", 8, 152, QStringLiteral("Длинна интерполятора"));
  LabelInter = label(GroupBoxTools, "LabelInter", 144, 152, QStringLiteral("3"));
  LabelInter->resize(24, 13);
  // LabelPixel is sized here, after the others in its row exist, to the same 24 by 13 as
  // LabelInter.
  LabelPixel->resize(24, 13);
  // Runs from 1 to 12 and starts at 3, matching the caption "3" of LabelInter.
  ScrollBarInter = slider(GroupBoxTools, "ScrollBarInter", 8, 168, 129, 1, 12, 3);
  // The three option boxes start unchecked, so no marking and no immediate sending until the user
  // sets them.
  CheckBoxHotPoint = checkBox(GroupBoxTools, "CheckBoxHotPoint", 8, 200,
                              QStringLiteral("Отметить горячие точки  размером"), false);
  CheckBoxHotCol = checkBox(GroupBoxTools, "CheckBoxHotCol", 8, 224,
                            QStringLiteral("Отметить горячие точки цветом "), false);
  CheckBoxSrasy = checkBox(GroupBoxTools, "CheckBoxSrasy", 8, 248, QStringLiteral("Отправлять сразу"), false);
  GroupBoxTools->hide();
}

}  // namespace laserpic::ui
