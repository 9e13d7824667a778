// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace laserpic::link {

// Russian letters in Latin ones, by a fixed table: А A, Б B, В V, Г G, Д D,
// Е E, Ё E, Ж Zh, З Z, И I, Й Y, К K, Л L, М M, Н N, О O, П P, Р R, С S,
// Т T, У U, Ф F, Х Kh, Ц C, Ч Ch, Ш Sh, Щ Shch, Ъ and Ь nothing, Ы Y, Э E,
// Ю Yu, Я Ya. A capital gives a capital first letter ("Ч" is "Ch"), all
// capitals when the letter stands next to another capital, so that a word
// in capitals stays in capitals ("ЩИТ" is "SHCHIT"). Everything else stays.
QString transliterate(const QString& text);

// A picture's name as the device will store it.
struct DeviceName {
  QString sent;     // transliterated, not yet cut to kNameLength
  QString refused;  // what the device cannot take (outside printable ASCII), each once
  bool takeable() const { return refused.isEmpty(); }
  bool fits() const;  // at most kNameLength characters
};
DeviceName deviceName(const QString& text);

// Why a name cannot be sent, in the words both the upload window and the
// command line use; empty when it can. A name taken from a file name may be
// longer and is cut; one the user chose must fit as it is.
QString deviceNameRefusal(const DeviceName& name, bool mustFit);

// The name as it goes out: cut to kNameLength characters.
QString nameAsSent(const DeviceName& name);

}  // namespace laserpic::link
