// SPDX-License-Identifier: GPL-3.0-or-later
#include "beam_view.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTimer>

#include <cmath>

#include "form_builders.h"
#include "model/russian_numbers.h"
#include "scene_render.h"

namespace laserpic::ui {
namespace {

// The light is drawn in the colour the editor's preview draws the path in.
constexpr shapes::Rgb kPathColour{std::uint8_t(qRed(kPreviewPathColour)),
                                  std::uint8_t(qGreen(kPreviewPathColour)),
                                  std::uint8_t(qBlue(kPreviewPathColour))};
// laserpic-cli, which knows no window, draws in the same colour.
static_assert(kPathColour.r == shapes::kBeamGreen.r && kPathColour.g == shapes::kBeamGreen.g &&
              kPathColour.b == shapes::kBeamGreen.b);

// A modest frame rate: the eye follows a spot that moves a few pixels a
// frame, and each frame repaints only the spot's neighbourhood.
constexpr int kFrameMs = 40;
// Pixels per field unit: with kCanvasSize 512 it is 2, so field x = 10 maps through pixelOf to (10
// + 0.5) * 2 = 21, the middle of its two-pixel cell.
constexpr double kScale = TBeamView::kCanvasSize / 256.0;
// The arrow tip reaches 13 pixels from the centre, and one more allows for antialiasing; a larger
// spot drawing needs a larger reach, or its edges stay on the canvas after the spot moves.
constexpr int kSpotReach = 14;  // pixels around the spot that its drawing may touch

QPointF pixelOf(double x, double y) { return {(x + 0.5) * kScale, (y + 0.5) * kScale}; }

// Exposure from the slider: a tenth of a stop a notch, 1/4 to 4.
constexpr int kExposureNotches = 20;

}  // namespace

// Opaque paint is allowed because paintEvent covers every pixel of the asked part, with the
// picture or with black, so Qt need not clear it first.
BeamCanvas::BeamCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BeamCanvas"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BeamCanvas::setPicture(const QImage* picture) {
  mPicture = picture;
  update();
}

// A 29 by 29 square around the spot, truncated to whole pixels: a spot at (100.7, 50.2) gives x 86
// to 114 and y 36 to 64.
QRect BeamCanvas::spotRect() const {
  return QRect(int(mSpot.x()) - kSpotReach, int(mSpot.y()) - kSpotReach, 2 * kSpotReach + 1,
               2 * kSpotReach + 1);
}

// The heading is kept at unit length so that the same direction at another step length does not
// count as a turn; if neither place nor heading changed, nothing is repainted.
void BeamCanvas::setSpot(QPointF at, QPointF heading) {
  const double length = std::hypot(heading.x(), heading.y());
  const bool turned = length > 0 && heading / length != mHeading;
  if (mSpotShown && at == mSpot && !turned) return;
  // The old square is marked before mSpot moves, because after the move spotRect() describes only
  // the new one and the old drawing would stay.
  if (mSpotShown) update(spotRect());
  mSpot = at;
  if (length > 0) mHeading = heading / length;
  mSpotShown = true;
  update(spotRect());
}

void BeamCanvas::hideSpot() {
  if (!mSpotShown) return;
  mSpotShown = false;
  update(spotRect());
}

// The picture has the canvas's size, so the asked part is copied from the same coordinates; a null
// picture shows black.
void BeamCanvas::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect part = event->rect();
  if (!mPicture)
    p.fillRect(part, Qt::black);
  else
    p.drawImage(part.topLeft(), *mPicture, part);
  if (!mSpotShown || !part.intersects(spotRect())) return;
  // The spot, and an arrow head ahead of it that shows the way it runs.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 255, 255), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(mSpot, 6, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(mSpot, 2.5, 2.5);
  // A unit vector across the heading: the arrow head's tip is 13 pixels ahead of the spot, and its
  // base, 8 pixels ahead, is 8 pixels wide.
  const QPointF side(-mHeading.y(), mHeading.x());
  const QPointF tip = mSpot + mHeading * 13;
  const QPointF base = mSpot + mHeading * 8;
  p.drawPolygon(QPolygonF({tip, base + side * 4, base - side * 4}));
}

// The redraw timer fires once at the next turn of the event loop; followFigure starts it only when
// it is not already running, so changes are gathered.
TBeamView::TBeamView(const model::FigureModel& figure, QWidget* parent)
    : QWidget(parent, Qt::Window), mFigure(figure) {
  createControls();
  mRedraw = new QTimer(this);
  mRedraw->setSingleShot(true);
  mRedraw->setInterval(0);
  connect(mRedraw, &QTimer::timeout, this, [this] { redraw(); });
}

void TBeamView::createControls() {
  setObjectName(QStringLiteral("BeamView"));
  setWindowTitle(QStringLiteral("Луч"));
  setFont(classicFont(11));
  constexpr int kPanel = kCanvasSize + 16;
  constexpr int kPanelWidth = 250;
  setFixedSize(kPanel + kPanelWidth + 8, kCanvasSize + 16);

  Canvas = new BeamCanvas(this);
  Canvas->setGeometry(8, 8, kCanvasSize, kCanvasSize);

  makeLabel(this, QStringLiteral("LabelExposureCaption"), kPanel, 10, QStringLiteral("Выдержка"));
  SliderExposure = new QSlider(Qt::Horizontal, this);
  SliderExposure->setObjectName(QStringLiteral("SliderExposure"));
  SliderExposure->setGeometry(kPanel, 28, 190, 22);
  // Notches run from -20 to 20, and exposure() raises 2 to a tenth of the value: 10 gives ×2, -20
  // gives ×0.25.
  SliderExposure->setRange(-kExposureNotches, kExposureNotches);
  SliderExposure->setValue(0);
  LabelExposure = makeLabel(this, QStringLiteral("LabelExposure"), kPanel + 198, 32, QString());
  LabelExposure->resize(48, 16);

  CheckBoxRun = makeCheckBox(this, QStringLiteral("CheckBoxRun"), QRect(kPanel, 62, 120, 22),
                             QStringLiteral("Ход луча"), true);
  makeLabel(this, QStringLiteral("LabelLap"), kPanel + 124, 66, QStringLiteral("круг, с:"));
  SpinLap = new QDoubleSpinBox(this);
  SpinLap->setObjectName(QStringLiteral("SpinLap"));
  SpinLap->setGeometry(kPanel + 176, 62, 66, 22);
  SpinLap->setRange(0.5, 120);
  SpinLap->setLocale(QLocale(QLocale::Russian, QLocale::Russia));  // "5,0", as the readouts write it
  SpinLap->setDecimals(1);
  SpinLap->setSingleStep(0.5);
  SpinLap->setValue(5);
  SpinLap->setToolTip(QStringLiteral("Сколько секунд луч обходит все 256 точек"));
  LabelRunPoint = makeLabel(this, QStringLiteral("LabelRunPoint"), kPanel, 90, QString());
  LabelRunPoint->resize(kPanelWidth, 16);

  CheckBoxDim = makeCheckBox(this, QStringLiteral("CheckBoxDim"), QRect(kPanel, 120, kPanelWidth, 22),
                             QStringLiteral("Тусклые участки (шаг больше двух медиан)"), false);
  CheckBoxBright = makeCheckBox(this, QStringLiteral("CheckBoxBright"), QRect(kPanel, 144, kPanelWidth, 22),
                                QStringLiteral("Яркие пятна"), false);

  LabelReadouts = makeLabel(this, QStringLiteral("LabelReadouts"), kPanel, 178, QString());
  LabelReadouts->setGeometry(kPanel, 178, kPanelWidth, 150);
  LabelReadouts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelReadouts->setWordWrap(true);
  QLabel* legend = makeLabel(this, QStringLiteral("LabelLegend"), kPanel, 340,
                             QStringLiteral("Белое кольцо - точка 1, стрелка - ход луча.\n"
                                            "Каждая точка светит одно и то же время: чем длиннее "
                                            "шаг, тем тусклее линия; повтор точки - яркое пятно."));
  legend->setGeometry(kPanel, 340, kPanelWidth, 90);
  legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  legend->setWordWrap(true);

  TimerRun = new QTimer(this);
  TimerRun->setObjectName(QStringLiteral("TimerRun"));
  TimerRun->setInterval(kFrameMs);
  TimerRun->setTimerType(Qt::CoarseTimer);
  connect(TimerRun, &QTimer::timeout, this, [this] { tick(); });

  connect(SliderExposure, &QSlider::valueChanged, this, [this] { recompose(); });
  connect(CheckBoxDim, &QCheckBox::toggled, this, [this] { recompose(); });
  connect(CheckBoxBright, &QCheckBox::toggled, this, [this] { recompose(); });
  connect(CheckBoxRun, &QCheckBox::toggled, this, [this] { runChanged(); });
  connect(SpinLap, &QDoubleSpinBox::valueChanged, this, [this] { runChanged(); });
}

void TBeamView::followFigure() {
  // Before the first drawing the figure is always drawn, even if its points equal the initial
  // empty arrays.
  if (mDrawn && mX == mFigure.PicX && mY == mFigure.PicY) return;
  if (!mRedraw->isActive()) mRedraw->start();
}

// Takes copies of the points, so later edits in the editor are seen only by comparison in
// followFigure; mShownPoint is reset so the run label is written again for the new figure.
void TBeamView::redraw() {
  mX = mFigure.PicX;
  mY = mFigure.PicY;
  mDrawn = true;
  shapes::exposeBeam(mX, mY, kCanvasSize, mExposure);
  mReadouts = shapes::beamReadouts(mX, mY);
  LabelReadouts->setText(shapes::beamReadoutLines(mReadouts).join(QLatin1Char('\n')));
  mShownPoint = -1;
  recompose();
  if (TimerRun->isActive()) tick();
}

double TBeamView::exposure() const { return std::pow(2.0, SliderExposure->value() / 10.0); }

void TBeamView::recompose() {
  LabelExposure->setText(QStringLiteral("×") + model::decimalText(exposure()));
  // The exposure label updates before any figure is drawn; the picture needs mExposure, which
  // redraw fills first.
  if (!mDrawn) return;
  // Drawn into the same memory each time: fresh pages cost more than the
  // drawing.
  if (mPicture.isNull()) mPicture = QImage(kCanvasSize, kCanvasSize, QImage::Format_RGB32);
  // The buffer is handed over as 32-bit pixels, so the row stride in pixels is bytesPerLine
  // divided by 4.
  shapes::paintBeam(mExposure, exposure(), kPathColour, reinterpret_cast<std::uint32_t*>(mPicture.bits()),
                    mPicture.bytesPerLine() / 4);

  QPainter p(&mPicture);
  p.setRenderHint(QPainter::Antialiasing);
  if (CheckBoxDim->isChecked()) {
    p.setPen(QPen(QColor(255, 60, 60, 200), 2));
    for (int i : mReadouts.dimSteps) {
      // Step i runs from point i to the next, and the last point's step goes back to point 0.
      const int j = (i + 1) % model::kPointCount;
      p.drawLine(pixelOf(mX[i], mY[i]), pixelOf(mX[j], mY[j]));
    }
  }
  if (CheckBoxBright->isChecked()) {
    p.setPen(QPen(QColor(255, 210, 0), 1.5));
    p.setBrush(Qt::NoBrush);
    for (int i : mReadouts.brightPoints) p.drawEllipse(pixelOf(mX[i], mY[i]), 7, 7);
  }
  // Point 1: a ring and its number.
  const QPointF first = pixelOf(mX[0], mY[0]);
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(first, 9, 9);
  p.setFont(classicFont(11, true));
  // The number sits right of and above the ring, but moves left within 30 pixels of the right edge
  // and below within 20 pixels of the top, so it stays on the canvas.
  p.drawText(first + QPointF(first.x() > kCanvasSize - 30 ? -22 : 11, first.y() < 20 ? 20 : -10),
             QStringLiteral("1"));
  p.end();
  // The canvas keeps only a pointer, so mPicture must stay in place while the canvas shows it;
  // this call also repaints it.
  Canvas->setPicture(&mPicture);
}

// Catches changes made while the window was hidden, and restarts the run now that isVisible()
// holds.
void TBeamView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followFigure();
  runChanged();
}

void TBeamView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  TimerRun->stop();
}

// Counted in laps: starting at 0.25 with a 5 s lap, after 2.5 s the phase is 0.75; with the clock
// stopped it stays at the start value.
double TBeamView::phaseNow() const {
  return mClock.isValid() ? mPhaseAtStart + mClock.elapsed() / (SpinLap->value() * 1000.0) : mPhaseAtStart;
}

void TBeamView::runChanged() {
  // The spot goes on from where it is at the new speed.
  mPhaseAtStart = phaseNow();
  // Only the fraction is kept, so 3.4 laps becomes 0.4 and the spot stays where it was.
  mPhaseAtStart -= std::floor(mPhaseAtStart);
  // A hidden window runs no timer even with the box ticked; showEvent starts it again.
  const bool run = CheckBoxRun->isChecked() && isVisible();
  if (run) {
    mClock.start();
    if (!TimerRun->isActive()) TimerRun->start();
    tick();
  } else {
    mClock.invalidate();
    TimerRun->stop();
    // Hiding the window keeps the spot; only unticking the run removes it and its label.
    if (!CheckBoxRun->isChecked()) {
      Canvas->hideSpot();
      LabelRunPoint->clear();
      mShownPoint = -1;
    }
  }
}

void TBeamView::tick() {
  if (!mDrawn) return;
  const shapes::BeamSpot s = shapes::beamSpot(mX, mY, phaseNow());
  const int next = (s.point + 1) % model::kPointCount;
  // The heading is the step to the next point; a repeated point gives a zero step, and the canvas
  // then keeps the last direction.
  Canvas->setSpot(pixelOf(s.x, s.y), QPointF(double(mX[next]) - mX[s.point], double(mY[next]) - mY[s.point]));
  // The label text changes only when the spot reaches another point, not on every frame.
  if (s.point != mShownPoint) {
    mShownPoint = s.point;
    LabelRunPoint->setText(QStringLiteral("точка %1 из %2").arg(s.point + 1).arg(model::kPointCount));
  }
}

}  // namespace laserpic::ui
