// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "support/controls.h"
#include "ui/about_form.h"
#include "ui/base_form.h"
#include "ui/glyphs.h"
#include "ui/surfaces.h"

using namespace laserpic;
using fakes::control;

namespace {

QColor colorOf(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// Counts what the window hands to the desktop instead of opening it.
class AboutFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder stands in for the desktop, so clicks are only counted. TearDown puts the real
    // opener back by passing nullptr.
    ui::TAboutForm::setUrlOpener([this](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
    form.show();
  }
  void TearDown() override { ui::TAboutForm::setUrlOpener(nullptr); }

  // QTest moves do not make the window system send a leave, so send it as
  // the label would get it.
  static void leave(QLabel* label) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(label, &event);
  }

  ui::TAboutForm form;
  std::vector<QUrl> opened;
};

// Each link runs through its colours. It is black at first, red under the mouse, navy (0, 0, 128)
// after a leave, and green (0, 128, 0) after a click. Every left click opens the URL once.
TEST_F(AboutFormTest, LinksFollowTheLastMouseEventAndOpenOncePerClick) {
  const struct {
    const char* label;
    QUrl url;
  } links[] = {
      {"Label2", QUrl("mailto:laserpic@example.org")},
      {"Label6", QUrl("https://laserpic.example.org")},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.url.toString().toStdString());
    QLabel* l = control<QLabel>(form, link.label);
    opened.clear();
    EXPECT_EQ(colorOf(l), QColor(0, 0, 0));

    QTest::mouseMove(l, QPoint(3, 3));
    EXPECT_EQ(colorOf(l), QColor(255, 0, 0));
    leave(l);
    EXPECT_EQ(colorOf(l), QColor(0, 0, 128));

    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(colorOf(l), QColor(0, 128, 0));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], link.url);

    // A second click opens the same URL again; clicks are not deduplicated.
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened.size(), 2u);
    // A right click is no click, and black never comes back.
    QTest::mouseClick(l, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened.size(), 2u);
    QTest::mouseMove(l, QPoint(4, 4));
    // After being clicked, hovering still turns the label red, and leaving gives navy, not black.
    EXPECT_EQ(colorOf(l), QColor(255, 0, 0));
    leave(l);
    EXPECT_EQ(colorOf(l), QColor(0, 0, 128));
  }
}

TEST_F(AboutFormTest, CaptionAlternatesOnTimerTicks) {
  // The timer must already be running at 300 ms once the form is shown.
  QTimer* timer = control<QTimer>(form, "Timer1");
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 300);
  // The ticks are driven here rather than waited for.
  timer->stop();
  QStringList titles{form.windowTitle()};
  QObject::connect(&form, &QWidget::windowTitleChanged, [&](const QString& t) { titles << t; });
  // Emitting timeout directly makes three ticks, so there are four titles in all. They alternate
  // between two captions, one of which is "About".
  for (int tick = 0; tick < 3; ++tick) QMetaObject::invokeMethod(timer, "timeout");
  ASSERT_EQ(titles.size(), 4);
  EXPECT_NE(titles[0], titles[1]);
  EXPECT_EQ(titles[0], titles[2]);
  EXPECT_EQ(titles[1], titles[3]);
  EXPECT_TRUE(titles.contains("About"));
}

TEST_F(AboutFormTest, OkHidesAndColoursLast) {
  // Hovering before OK leaves the label red. Showing the form again must keep that colour rather
  // than reset it to black.
  QTest::mouseMove(control<QLabel>(form, "Label2"), QPoint(3, 3));
  EXPECT_TRUE(control<QPushButton>(form, "BitBtn1")->isDefault());
  QTest::mouseClick(control<QPushButton>(form, "BitBtn1"), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  form.show();
  EXPECT_EQ(colorOf(control<QLabel>(form, "Label2")), QColor(255, 0, 0));
  // The form's size is fixed at 299 by 174.
  EXPECT_EQ(form.size(), QSize(299, 174));
}

TEST_F(AboutFormTest, OpensCentredOnTheScreenWithItsPicture) {
  form.hide();
  // After being moved to the corner and shown again, the frame must be within 2 pixels of the
  // screen's available centre, so centring happens on every show.
  form.move(0, 0);
  form.show();
  const QPoint offset = form.frameGeometry().center() - form.screen()->availableGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 2);
  EXPECT_FALSE(control<ui::PictureBox>(form, "Image1")->picture().isNull());
}

TEST(Glyphs, EveryToolButtonHasAPicture) {
  model::FigureModel model;
  ui::TBaseForm form(model);
  // The device windows take theirs from the same set.
  QSet<QString> owners{"SpeedButtonBegTx", "SpeedButtonHand", "SpeedButtonAvto", "SpeedButtonSound"};
  for (QToolButton* b : form.findChildren<QToolButton*>()) {
    // The half-mode toggle carries the caption "128" instead of a picture.
    if (b->objectName() == "SpeedButton128") continue;
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_FALSE(b->icon().pixmap(16, 16).isNull());
    owners << b->objectName();
  }
  // And no picture is left without its button.
  for (const QString& name : ui::glyphNames()) {
    EXPECT_TRUE(owners.contains(name)) << name.toStdString();
    EXPECT_FALSE(ui::glyph(name).pixmap(16, 16).isNull()) << name.toStdString();
  }
}

TEST(Glyphs, AllPicturesDiffer) {
  QSet<QByteArray> contents;
  const QStringList names = ui::glyphNames();
  for (const QString& name : names) {
    const QImage image = ui::glyph(name).pixmap(16, 16).toImage();
    // The raw bytes of each 16 by 16 rendering are compared, so two glyphs differing in a single
    // pixel still count as distinct.
    contents << QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  }
  EXPECT_EQ(contents.size(), names.size());
  // There are exactly 39 glyph names, and each must render differently.
  EXPECT_EQ(names.size(), 39);
}

}  // namespace
