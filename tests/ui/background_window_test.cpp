// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "decoder/raster_reply.h"
#include "fixtures/metafiles.h"
#include "fixtures/pictures.h"
#include "support/scoped_environment.h"
#include "support/scripted_prompts.h"
#include "support/temp_files.h"
#include "ui/base_form.h"
#include "ui/surfaces.h"

using namespace laserpic;
using fakes::ScriptedPrompts;

namespace {

// Gives the bytes of a plain green 48 × 36 picture in the named Qt image format, so each raster
// case decodes to a small, known picture.
QByteArray encoded(const char* format) {
  QImage image(48, 36, QImage::Format_RGB32);
  image.fill(Qt::green);
  return fixtures::encoded(image, format);
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  // Returns false so every event, paints included, still reaches the watched widget; the filter
  // only counts.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The fixture owns one editor over its own model. Members are built in declaration order, so
// mModel exists before mForm takes it, and the form is destroyed before the model.
class BackgroundWindowTest : public ::testing::Test {
 protected:
  template <typename T>
  T* control(const char* name) {
    // Finds the control by object name among all of the form's descendants; a missing name is
    // reported with the name itself.
    T* found = mForm.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QToolButton* button(const char* name) { return control<QToolButton>(name); }
  ui::PictureBox* imageDraw() { return control<ui::PictureBox>("ImageDraw"); }

  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  // Chooses the picture; the click returns while the helper decodes it.
  void startLoad(const QString& path) {
    // The scripted prompts answer the file dialog with this one path. The click only starts the
    // decode, so the load is still under way when this returns.
    mPrompts.fileNames = {path};
    QTest::mouseClick(button("SpeedButtonLoadPicture"), Qt::LeftButton);
  }
  // Polls every 5 ms while the form reports a load in progress, and gives up after 60 s at most.
  // The check after the loop fails the test if the load never ended.
  void waitForPicture(ui::TBaseForm& form) {
    // Only a guard against a hang: the helper has a deadline of its own.
    const QDeadlineTimer limit(60000);
    while (form.pictureLoading() && !limit.hasExpired()) QTest::qWait(5);
    EXPECT_FALSE(form.pictureLoading());
  }
  void load(const QString& path) {
    startLoad(path);
    waitForPicture(mForm);
  }

  // Holds the test files; they are removed with the fixture.
  QTemporaryDir mDir;
  ScriptedPrompts mPrompts;
  model::FigureModel mModel;
  ui::TBaseForm mForm{mModel};
};

}  // namespace

TEST_F(BackgroundWindowTest, SampleShowsBeforeAnyLoad) {
  // Before any load, the picture box already holds a 331 × 412 sample but stays hidden until the
  // visibility button is pressed.
  EXPECT_FALSE(imageDraw()->isVisible());
  EXPECT_EQ(imageDraw()->picture().size(), QSize(331, 412));
  // The form must be shown, or its children never count as visible whatever the button does.
  mForm.show();
  QTest::mouseClick(button("SpeedButtonPicVisible"), Qt::LeftButton);
  EXPECT_TRUE(imageDraw()->isVisible());
  EXPECT_EQ(imageDraw()->geometry(), QRect(48, 72, 385, 433));
  QTest::mouseClick(button("SpeedButtonPicVisible"), Qt::LeftButton);
  EXPECT_FALSE(imageDraw()->isVisible());
}

TEST_F(BackgroundWindowTest, EveryFormatShowsAndNamesThePicture) {
  // Four raster formats and both metafile formats. Each case gives the name the model must keep as
  // PicName.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* picName;
  } cases[] = {
      {"cat.jpg", encoded("jpeg"), "cat"},
      {"dog.bmp", encoded("bmp"), "dog"},
      {"icon.ico", encoded("ico"), "icon"},
      {"photo.png", encoded("png"), "photo"},
      {"plan.wmf", fixtures::wmfRectangle(), "plan"},
      {"logo.emf", fixtures::emfRectangle(), "logo"},
  };
  mForm.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = write(c.name, c.bytes);
    // Before every load the picture is cleared, the grid is turned on and the picture button off.
    // Each case then proves again that a load shows the picture, checks its button and turns the
    // grid off.
    imageDraw()->setPicture(QImage());
    button("SpeedButtonWeb")->setChecked(true);
    button("SpeedButtonPicVisible")->setChecked(false);
    const int redraws = mForm.fullRedrawCount();
    load(path);
    EXPECT_TRUE(mPrompts.messages.empty()) << mPrompts.messages.back().text.toStdString();
    EXPECT_FALSE(imageDraw()->picture().isNull());
    EXPECT_TRUE(imageDraw()->isVisible());
    EXPECT_TRUE(button("SpeedButtonPicVisible")->isChecked());
    EXPECT_FALSE(button("SpeedButtonWeb")->isChecked());
    // On success the model label is the path in brackets with a space on each side, e.g. "
    // [/tmp/x/cat.jpg] ", and the window title ends with the same text.
    EXPECT_EQ(mModel.PictureLabel, " [" + path + "] ");
    EXPECT_TRUE(mForm.windowTitle().endsWith(" [" + path + "] "));
    // PicName is the file name without its extension: "cat.jpg" gives "cat".
    EXPECT_EQ(mModel.PicName, c.picName);
    // The counter rises only on full redraws, so each load must cause at least one.
    EXPECT_GT(mForm.fullRedrawCount(), redraws);
  }
  // The classic types first, PNG after them.
  const QString filter = mPrompts.dialogs.back().filter;
  // Each pattern must appear after the one before it in the filter of the last dialog. Starting
  // from -1 lets the first pattern stand anywhere.
  qsizetype last = -1;
  for (const char* pattern : {"*.bmp", "*.ico", "*.emf", "*.wmf", "*.jpg", "*.jpeg", "*.png"}) {
    EXPECT_GT(filter.indexOf(QLatin1String(pattern)), last) << pattern;
    last = filter.indexOf(QLatin1String(pattern));
  }
  // The PNG group also comes after the JPEG group when the last parenthesised lists of the two are
  // compared.
  EXPECT_GT(filter.lastIndexOf(QLatin1String("(*.png)")),
            filter.lastIndexOf(QLatin1String("(*.jpg *.jpeg)")));
}

TEST_F(BackgroundWindowTest, LoadSetsButtonsWithoutRunningTheirHandlers) {
  // This generator selects a figure kind other than the default, and the load must not change it.
  QTest::mouseClick(button("SpeedButtonCucle"), Qt::LeftButton);
  const auto figureKind = mModel.State.FigureKind;
  ASSERT_NE(figureKind, decltype(figureKind){});
  button("SpeedButton128")->setChecked(true);
  button("SpeedButtonMirrGor")->setChecked(true);
  button("SpeedButtonmirrVert")->setChecked(true);
  const auto picX = mModel.PicX;

  // The load unchecks the half and mirror buttons and checks the off button. FigureKind and PicX
  // stay as they were, so none of those buttons' handlers ran.
  load(write("cat.jpg", encoded("jpeg")));
  EXPECT_FALSE(button("SpeedButton128")->isChecked());
  EXPECT_TRUE(button("SpeedButtonOffMade")->isChecked());
  EXPECT_FALSE(button("SpeedButtonMirrGor")->isChecked());
  EXPECT_FALSE(button("SpeedButtonmirrVert")->isChecked());
  EXPECT_EQ(mModel.State.FigureKind, figureKind);
  EXPECT_EQ(mModel.PicX, picX);
  // The generator is still selected although the off button shows down.
  auto* size = control<QScrollBar>("ScrollBarGorzFigura");
  // Halving the horizontal size slider changes PicX. This shows that the generator chosen by the
  // first click still drives the figure.
  size->setValue(size->value() / 2);
  EXPECT_NE(mModel.PicX, picX);
}

TEST_F(BackgroundWindowTest, UnreadablePictureLeavesEditorStateAndSaysWhyInRussian) {
  QByteArray jpeg = encoded("jpeg");
  // Keeps the first four bytes and overwrites the next 116, so the file still begins like the
  // encoded JPEG but its header is spoiled.
  for (int i = 4; i < 120; ++i) jpeg[i] = char(0x5A);
  const QByteArray bmp = encoded("bmp");
  QByteArray wmf = fixtures::wmfRectangle();
  // Dropping the last 12 bytes leaves the metafile malformed.
  wmf.chop(12);
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"damaged.jpg", jpeg, "файл повреждён или это не картинка JPEG"},
      {"truncated.bmp", bmp.left(bmp.size() - 100), "файл обрезан: части картинки в нём нет"},
      {"huge.bmp", fixtures::bitmapClaiming(60000, 60000), "картинка слишком большая (60000 × 60000 точек)"},
      {"malformed.wmf", wmf, "файл повреждён или это не картинка WMF"},
      {"malformed.emf", fixtures::emfHeaderOnly(), "файл повреждён или это не картинка EMF"},
  };
  mForm.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the picture shown before each failing load, to prove that the failure leaves it
    // unchanged.
    const QImage picture = imageDraw()->picture();
    mModel.PicName = "keep";
    button("SpeedButtonWeb")->setChecked(true);
    button("SpeedButton128")->setChecked(true);
    mPrompts.messages.clear();
    const QString path = write(c.name, c.bytes);
    load(path);
    // Exactly one error message comes per failure. Its text is a fixed Russian heading, then the
    // path, then the reason, each on a line of its own.
    ASSERT_EQ(mPrompts.messages.size(), 1u);
    EXPECT_EQ(mPrompts.messages[0].icon, ui::PromptIcon::Error);
    EXPECT_EQ(mPrompts.messages[0].text,
              "Не могу загрузить картинку\n" + path + "\n" + QString::fromUtf8(c.reason))
        << mPrompts.messages[0].text.toStdString();
    EXPECT_EQ(imageDraw()->picture(), picture);
    EXPECT_FALSE(imageDraw()->isVisible());
    EXPECT_TRUE(button("SpeedButtonWeb")->isChecked());
    // After a failure the model shows the no-picture label, while PicName keeps its earlier value.
    EXPECT_EQ(mModel.PictureLabel, " [no Picture] ");
    EXPECT_EQ(mModel.PicName, "keep");
    // The button states were set before the load, as before.
    EXPECT_FALSE(button("SpeedButton128")->isChecked());
  }
}

// While the helper works, the window paints and its timers run, the cursor
// waits, and clicks are dropped rather than kept for later.
TEST_F(BackgroundWindowTest, WindowStaysResponsiveWhileThePictureDecodes) {
  QImage picture(48, 36, QImage::Format_ARGB32);
  picture.fill(Qt::green);
  // The reply file already holds the picture in the helper's reply encoding. The script below
  // waits one second and then prints it, so the decode takes at least that long.
  const QString reply = write("reply", decoder::encodeRasterReply(picture));
  const QString slowHelper =
      write("slow-helper.sh", "#!/bin/sh\nsleep 1\nexec cat '" + reply.toUtf8() + "'\n");
  // Read and execute for the owner are enough for the shell to run the script.
  QFile::setPermissions(slowHelper, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Points the decoder variable at the script only for the life of this object.
  fakes::ScopedEnvironment helper("LASERPIC_DECODER", slowHelper.toLocal8Bit());
  const QString path = write("slow.png", encoded("png"));

  mForm.show();
  PaintCounter painted;
  mForm.installEventFilter(&painted);
  auto* tools = button("SpeedButtonTools");
  ASSERT_FALSE(tools->isChecked());
  int ticks = 0;
  bool waitCursor = false;
  QTimer ticker;
  // Every 20 ms the timer asks for a repaint and notes whether a wait cursor is set. Only the
  // first tick clicks the tools button, and it does so while the load runs.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (++ticks == 1) QTest::mouseClick(tools, Qt::LeftButton);
    const QCursor* cursor = QGuiApplication::overrideCursor();
    waitCursor = waitCursor || (cursor && cursor->shape() == Qt::WaitCursor);
    mForm.update();
  });
  ticker.start(20);
  startLoad(path);
  // The click has returned: no nested event loop waits for the helper.
  EXPECT_TRUE(mForm.pictureLoading());
  // The old picture still shows at this point.
  EXPECT_NE(imageDraw()->picture().convertToFormat(QImage::Format_ARGB32), picture);
  waitForPicture(mForm);
  ticker.stop();

  EXPECT_TRUE(mPrompts.messages.empty()) << mPrompts.messages.back().text.toStdString();
  EXPECT_EQ(imageDraw()->picture().convertToFormat(QImage::Format_ARGB32), picture);
  // A one-second decode with 20 ms ticks should give many ticks; at least five show that the timer
  // kept running throughout.
  EXPECT_GE(ticks, 5);
  EXPECT_GT(painted.paints, 0);
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The click made during the load was dropped: the tools button is still unchecked and its panel
  // hidden.
  EXPECT_FALSE(tools->isChecked());
  EXPECT_TRUE(control<QGroupBox>("GroupBoxTools")->isHidden());
}

// An editor closed while its picture decodes stops the helper and gives the
// cursor and the input back.
TEST_F(BackgroundWindowTest, ClosingWhileThePictureDecodesLeavesNoWait) {
  // With exec, sleep becomes the helper process itself, and it lasts long enough to still be
  // running when the window closes.
  const QString slowHelper = write("slow-helper.sh", "#!/bin/sh\nexec sleep 30\n");
  QFile::setPermissions(slowHelper, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  fakes::ScopedEnvironment helper("LASERPIC_DECODER", slowHelper.toLocal8Bit());
  // A second editor over the same model, so the fixture's form can be used after this one is
  // destroyed.
  auto other = std::make_unique<ui::TBaseForm>(mModel);
  other->show();
  mPrompts.fileNames = {write("slow.png", encoded("png"))};
  QTest::mouseClick(other->findChild<QToolButton*>(QStringLiteral("SpeedButtonLoadPicture")), Qt::LeftButton);
  ASSERT_TRUE(other->pictureLoading());
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  // Destroying the editor in the middle of a load must remove the wait cursor at once.
  other.reset();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Input reaches the other window again.
  mForm.show();
  auto* tools = button("SpeedButtonTools");
  const bool before = tools->isChecked();
  QTest::mouseClick(tools, Qt::LeftButton);
  // A flipped state proves the click reached mForm, so input is no longer blocked.
  EXPECT_NE(tools->isChecked(), before);
  EXPECT_TRUE(mPrompts.messages.empty());
}

TEST_F(BackgroundWindowTest, CancelChangesNothing) {
  button("SpeedButton128")->setChecked(true);
  mModel.PicName = "keep";
  // No file name is scripted, so the dialog yields no choice, and the click must leave every state
  // as it was.
  QTest::mouseClick(button("SpeedButtonLoadPicture"), Qt::LeftButton);
  EXPECT_TRUE(button("SpeedButton128")->isChecked());
  EXPECT_EQ(mModel.PicName, "keep");
  EXPECT_FALSE(imageDraw()->isVisible());
}

TEST_F(BackgroundWindowTest, Sizing) {
  // CheckBoxTogez starts ticked, which links the two size sliders.
  auto* together = control<QCheckBox>("CheckBoxTogez");
  auto* razmX = control<QScrollBar>("ScrollBarRazmX");
  auto* razmY = control<QScrollBar>("ScrollBarRazmY");
  ASSERT_TRUE(together->isChecked());
  const struct {
    int position;
    QRect bounds;
  } square[] = {{100, {213, 236, 100, 100}}, {500, {13, 36, 500, 500}}, {301, {112, 135, 301, 301}}};
  for (const auto& c : square) {
    // While the sliders are linked, setting X moves Y to the same value.
    razmX->setValue(c.position);
    EXPECT_EQ(imageDraw()->geometry(), c.bounds) << c.position;
    EXPECT_EQ(razmY->value(), c.position);
  }

  QTest::mouseClick(together, Qt::LeftButton);
  EXPECT_FALSE(together->isChecked());
  EXPECT_FALSE(razmY->isHidden());
  // Unlinked, X changes only the width: 200 wide gives a left edge of 163, while the height stays
  // 301.
  razmX->setValue(200);
  EXPECT_EQ(imageDraw()->geometry(), QRect(163, 135, 200, 301));
  EXPECT_EQ(razmY->value(), 301);
  razmY->setValue(400);
  EXPECT_EQ(imageDraw()->geometry(), QRect(163, 86, 200, 400));

  // Ticking again hides the second slider but does not align the two at once.
  QTest::mouseClick(together, Qt::LeftButton);
  EXPECT_TRUE(razmY->isHidden());
  EXPECT_EQ(imageDraw()->geometry(), QRect(163, 86, 200, 400));
}
