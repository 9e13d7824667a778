// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_setup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "form_builders.h"
#include "glyphs.h"
#include "shapes/outline_text.h"

namespace laserpic::ui {

void setUpApplication() {
  // The program keeps nothing between runs. Qt's file dialogs would store
  // their last folder and history in the user's settings (and read them back
  // at the next run); they are sent to a place that can never be created.
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, QStringLiteral("/dev/null/laserpic-keeps-no-settings"));
  QApplication::setApplicationName(QStringLiteral("laserpic"));
  QApplication::setWindowIcon(programIcon());
  // The classic face for Qt's own dialogs too: every window looks alike, and
  // a start loads one face instead of two.
  QApplication::setFont(classicFont(11));
  // The interface is Russian whatever the desktop's language, so Qt's own
  // dialogs and buttons (file dialogs, Yes, No, OK) speak Russian too.
  static QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  // The editor has the GUI library, so it lays outline fonts out itself.
  shapes::useOutlineFontsInProcess();
}

}  // namespace laserpic::ui
