// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "link/device_name.h"
#include "link/frames.h"

using namespace laserpic;

namespace {

TEST(DeviceName, RussianLettersBecomeLatinByTheTable) {
  const struct {
    const char* text;
    const char* latin;
  } cases[] = {
      // Every letter once, small and capital.
      {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "abvgdeezhziyklmnoprstufkhcchshshchyeyuya"},
      {"Луч", "Luch"},
      {"ЛучЦентр", "LuchCentr"},
      // A capital alone or before small letters: only its first letter.
      {"Ч", "Ch"},
      {"Щука Юла Яма Жук Ёж", "Shchuka Yula Yama Zhuk Ezh"},
      // Among capitals, all capitals: at a word's start, inside, at its end.
      {"ШОУ", "SHOU"},
      {"ЩИТ", "SHCHIT"},
      {"МЫШ", "MYSH"},
      {"ЧЁРТ", "CHERT"},
      // The hard and soft signs leave nothing, even as capitals.
      {"объём", "obem"},
      {"ПОДЪЁМ", "PODEM"},
      {"Мышь", "Mysh"},
      // What is no Russian letter stays as it was.
      {"Star-1 ok", "Star-1 ok"},
      {"Лазер2", "Lazer2"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(link::transliterate(QString::fromUtf8(c.text)), QString::fromLatin1(c.latin));
  }
}

TEST(DeviceName, ReportsWhatTheDeviceCannotTakeAndWhatDoesNotFit) {
  const struct {
    const char* text;
    const char* sent;     // before cutting
    const char* refused;  // what the device cannot take
    bool fits;
    const char* asSent;  // cut to eight
  } cases[] = {
      {"star01", "star01", "", true, "star01"},  {"ЛучЦентр", "LuchCentr", "", false, "LuchCent"},
      {"Шар", "Shar", "", true, "Shar"},         {"ÉtoileÉ", "ÉtoileÉ", "É", true, "ÉtoileÉ"},
      {"№1 €", "№1 €", "№€", true, "№1 €"},      {"a\tb", "a\tb", "\t", true, "a\tb"},
      {"a\x7f", "a\x7f", "\x7f", true, "a\x7f"}, {"12345678", "12345678", "", true, "12345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const link::DeviceName name = link::deviceName(QString::fromUtf8(c.text));
    EXPECT_EQ(name.sent, QString::fromUtf8(c.sent));
    EXPECT_EQ(name.refused, QString::fromUtf8(c.refused));
    EXPECT_EQ(name.fits(), c.fits);
    EXPECT_EQ(link::nameAsSent(name), QString::fromUtf8(c.asSent));
  }
}

TEST(DeviceName, RefusalsNameTheProblem) {
  // A name taken from a file may be cut; a chosen one must fit.
  const link::DeviceName long_ = link::deviceName(QStringLiteral("ЛучЦентр"));
  EXPECT_TRUE(link::deviceNameRefusal(long_, false).isEmpty());
  EXPECT_EQ(link::deviceNameRefusal(long_, true),
            QStringLiteral("Имя картинки передаётся как «LuchCentr»: это длиннее 8 знаков, которые хранит "
                           "устройство. Сократите имя."));
  // What the device cannot take is refused either way, each character named.
  const link::DeviceName odd = link::deviceName(QStringLiteral("é\té"));
  for (const bool mustFit : {false, true}) {
    const QString why = link::deviceNameRefusal(odd, mustFit);
    EXPECT_TRUE(
        why.startsWith(QStringLiteral("В имени картинки есть знаки, которых устройство не примет: "
                                      "«é», U+0009.")))
        << why.toStdString();
    EXPECT_FALSE(why.contains(QLatin1Char('\t')));
  }
  EXPECT_TRUE(link::deviceNameRefusal(link::deviceName(QStringLiteral("Шар")), true).isEmpty());
}

TEST(DeviceName, AnAsciiNameGoesOutAsItAlwaysDid) {
  // The name's bytes of an ASCII name are the name's own characters.
  const QString name = link::nameAsSent(link::deviceName(QStringLiteral("Star 01~")));
  EXPECT_EQ(link::nameBytes(name), (link::NameBytes{'S', 't', 'a', 'r', ' ', '0', '1', '~'}));
  // Transliterated, a Russian name goes out as its Latin letters.
  EXPECT_EQ(link::nameBytes(link::nameAsSent(link::deviceName(QStringLiteral("Шар")))),
            (link::NameBytes{'S', 'h', 'a', 'r', ' ', ' ', ' ', ' '}));
}

}  // namespace
