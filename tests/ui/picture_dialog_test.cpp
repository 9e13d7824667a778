// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "fixtures/pictures.h"
#include "support/scoped_environment.h"
#include "support/temp_files.h"
#include "ui/picture_dialog.h"

using namespace laserpic;

namespace {

class PictureDialogTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  bool showsPicture() const { return !mDialog.preview()->pixmap().isNull(); }

  QTemporaryDir mDir;
  ui::PictureOpenDialog mDialog{nullptr, QStringLiteral("Открыть картинку-подложку"), mDir.path(),
                                ui::pictureDialogFilter()};
};

}  // namespace

TEST_F(PictureDialogTest, ChosenPictureShowsSmall) {
  const QString path = write("wide.png", fixtures::encoded(fixtures::twoColours({400, 300}), "png"));
  emit mDialog.currentChanged(path);
  QTRY_VERIFY_WITH_TIMEOUT(showsPicture(), 10000);
  EXPECT_EQ(mDialog.preview()->pixmap().size(), QSize(200, 150));

  emit mDialog.currentChanged(mDir.path());  // a folder: nothing to show
  QTRY_VERIFY_WITH_TIMEOUT(!showsPicture() && mDialog.preview()->text().isEmpty(), 5000);
}

TEST_F(PictureDialogTest, PictureChosenLastTimeShowsAtOnce) {
  const QString path = write("last.png", fixtures::encoded(fixtures::twoColours(), "png"));
  ui::PictureOpenDialog reopened(nullptr, QString(), path, ui::pictureDialogFilter());
  QTRY_VERIFY_WITH_TIMEOUT(!reopened.preview()->pixmap().isNull(), 10000);
}

TEST_F(PictureDialogTest, UnreadablePictureSaysWhy) {
  emit mDialog.currentChanged(write("bad.jpg", QByteArray(100, 'x')));
  QTRY_VERIFY_WITH_TIMEOUT(mDialog.preview()->text().startsWith(QStringLiteral("Нет просмотра")), 10000);
  EXPECT_TRUE(mDialog.preview()->text().contains(QStringLiteral("файл повреждён")));
}

// A picture whose decoding hangs neither holds the dialog nor the next preview.
TEST_F(PictureDialogTest, HangingPreviewHoldsNothing) {
  const QByteArray realHelper = qgetenv("LASERPIC_DECODER");
  const QString helper =
      write("helper.sh",
            "#!/bin/sh\ncase \"$3\" in *hang*) exec sleep 600;; esac\nexec '" + realHelper + "' \"$@\"\n");
  QFile::setPermissions(helper, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  fakes::ScopedEnvironment useHelper("LASERPIC_DECODER", helper.toLocal8Bit());
  const QString hanging = write("hang.png", fixtures::encoded(fixtures::twoColours(), "png"));
  const QString fine = write("fine.png", fixtures::encoded(fixtures::twoColours(), "png"));

  // A call that waited for the decoding would come back with its outcome,
  // not the mark of a preview under way.
  mDialog.previewPicture(hanging);
  EXPECT_EQ(mDialog.preview()->text(), QStringLiteral("…"));
  mDialog.previewPicture(fine);
  // The next preview does not wait for the hanging helper, which sleeps ten
  // minutes; the limit is wide so that a busy machine has time to start one.
  QTRY_VERIFY_WITH_TIMEOUT(showsPicture(), 60000);
}
