// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/file_errors.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace laserpic::model {
namespace {

// Pairs an errno value with the Russian text shown for it.
struct SystemReason {
  int code;
  const char* russian;
};

// The system errors a file dialog's path can run into.
constexpr SystemReason kSystemReasons[] = {
    {EACCES, "доступ запрещён"},
    {EPERM, "операция не разрешена"},
    {ENOENT, "нет такого файла или папки"},
    {ENOTDIR, "часть пути не является папкой"},
    {EISDIR, "это папка, а не файл"},
    {ENOSPC, "на диске не осталось места"},
    {EDQUOT, "превышена дисковая квота"},
    {EROFS, "файловая система доступна только для чтения"},
    {EIO, "ошибка ввода-вывода"},
    {EMFILE, "открыто слишком много файлов"},
    {ENFILE, "в системе открыто слишком много файлов"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {ELOOP, "слишком много символических ссылок в пути"},
    {EBUSY, "файл или устройство занято"},
    {ETXTBSY, "файл занят"},
    {EFBIG, "файл слишком велик"},
    {EXDEV, "файлы лежат на разных устройствах"},
    {EINVAL, "недопустимое имя или параметр"},
    {ENOMEM, "не хватает памяти"},
    {EAGAIN, "ресурс временно недоступен"},
    {EEXIST, "файл уже существует"},
    {ENXIO, "нет такого устройства"},
    {ENODEV, "нет такого устройства"},
    {ESTALE, "сетевой файл больше недоступен"},
    {EINTR, "операция прервана"},
};

struct QtReason {
  const char* context;
  const char* english;  // a %1 stands for any text
  const char* russian;
};

// Qt's own texts for file operations.
constexpr QtReason kQtReasons[] = {
    {"QSaveFile", "Existing file %1 is not writable", "файл защищён от записи"},
    {"QSaveFile", "Filename refers to a directory", "это папка, а не файл"},
    {"QSaveFile", "Writing canceled by application", "запись отменена"},
    {"QIODevice", "Unknown error", "неизвестная ошибка"},
};

// The C library text follows the current locale and encoding, hence the local 8-bit decoding;
// either wording matching is enough.
bool matchesSystem(const QString& reason, int code) {
  // Qt words a few codes itself (and may translate them); the rest come from
  // the C library.
  return reason == qt_error_string(code) || reason == QString::fromLocal8Bit(std::strerror(code));
}

// Both the untranslated English and its current translation under the given context are tried,
// since Qt may hand over either.
bool matchesQt(const QString& reason, const QtReason& r) {
  for (const QString& text :
       {QString::fromLatin1(r.english), QCoreApplication::translate(r.context, r.english)}) {
    // A text without a placeholder must match the reason exactly.
    if (!text.contains(QLatin1String("%1"))) {
      if (reason == text) return true;
      continue;
    }
    // For "Existing file %1 is not writable" the parts are "Existing file " and " is not
    // writable"; "Existing file /a is not writable" starts and ends with them and is longer than
    // both together, so it matches. The length test makes the placeholder stand for at least one
    // character.
    const QStringList parts = text.split(QLatin1String("%1"));
    if (reason.startsWith(parts.first()) && reason.endsWith(parts.last()) &&
        reason.size() > parts.first().size() + parts.last().size())
      return true;
  }
  return false;
}

}  // namespace

// System codes are tried before Qt's own texts, each table in its order, and the first match gives
// the answer; ENXIO and ENODEV share one text.
QString fileErrorInRussian(const QString& qtReason) {
  for (const SystemReason& r : kSystemReasons)
    if (matchesSystem(qtReason, r.code)) return QString::fromUtf8(r.russian);
  for (const QtReason& r : kQtReasons)
    if (matchesQt(qtReason, r)) return QString::fromUtf8(r.russian);
  // Already Russian (a translation of Qt's): shown as it is.
  static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  // Only text with Cyrillic letters and no Latin letter at all passes through; a Russian sentence
  // quoting a Latin path falls to the general reason.
  if (qtReason.contains(cyrillic) && !qtReason.contains(latin)) return qtReason;
  return QStringLiteral("ошибка файловой системы");
}

// Only ENOSPC counts here; a full quota (EDQUOT) is reported by fileErrorInRussian but does not
// make this true.
bool isDiskFull(const QString& qtReason) { return matchesSystem(qtReason, ENOSPC); }

}  // namespace laserpic::model
