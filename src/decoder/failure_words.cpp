// SPDX-License-Identifier: GPL-3.0-or-later
#include "failure_words.h"

#include "platform/child_limits.h"

namespace laserpic::decoder {
namespace {

// The words for a trace that was stopped rather than failed on the file.
std::optional<QString> traceStopped(Failure failure) {
  // Only the failures that stop a trace itself get a sentence here: cancelling, either resource
  // limit, or the deadline. Every other failure returns std::nullopt and is worded by traceFailure
  // as a decode reason. OutputTooLarge and NoMemory share one message.
  switch (failure) {
    case Failure::Cancelled:
      return QStringLiteral("Обводка прервана");
    case Failure::OutputTooLarge:
    case Failure::NoMemory:
      return QStringLiteral("Не хватило памяти, чтобы обвести картинку");
    case Failure::TimedOut:
      return QStringLiteral("Картинка слишком сложная: обводка заняла слишком много времени");
    default:
      return std::nullopt;
  }
}

}  // namespace

// Each reason is in lower case so that it can complete a sentence naming the file. Only Damaged,
// TooLarge, HelperCrashed and HelperFailed read `facts`. None breaks out to the empty string at
// the end.
QString failureReason(Failure failure, const FailureFacts& facts) {
  switch (failure) {
    case Failure::None:
      break;
    case Failure::CannotOpen:
      return QStringLiteral("не могу открыть файл (нет доступа?)");
    case Failure::ReadError:
      return QStringLiteral("ошибка чтения файла");
    case Failure::Damaged:
      // With no type known the words stay general. With facts.type "PNG", the type follows the
      // words.
      return facts.type.isEmpty() ? QStringLiteral("файл повреждён или это не картинка")
                                  : QStringLiteral("файл повреждён или это не картинка %1").arg(facts.type);
    case Failure::Truncated:
      return QStringLiteral("файл обрезан: части картинки в нём нет");
    case Failure::TooLarge:
      // An invalid size drops the dimensions. A valid 9000 × 7000 size gives both numbers, width
      // first.
      return facts.size.isValid() ? QStringLiteral("картинка слишком большая (%1 × %2 точек)")
                                        .arg(facts.size.width())
                                        .arg(facts.size.height())
                                  : QStringLiteral("картинка слишком большая");
    case Failure::FileTooLarge:
      return QStringLiteral("файл слишком большой");
    case Failure::NoMemory:
      return QStringLiteral("файл слишком сложный: разбору не хватило памяти");
    case Failure::Missing:
      return QStringLiteral("файл не найден");
    case Failure::UnknownType:
      return QStringLiteral("картинки такого типа не открываются (подходят BMP, ICO, EMF, WMF, JPEG и PNG)");
    case Failure::TimedOut:
      return QStringLiteral("файл слишком сложный: разбор занял слишком много времени");
    case Failure::OutputTooLarge:
      return QStringLiteral("файл слишком сложный: разбор дал слишком много данных");
    case Failure::HelperMissing:
      return QStringLiteral("не запускается программа разбора картинок %1")
          .arg(QString::fromLatin1(kDecoderName));
    case Failure::HelperCrashed: {
      // When crashName has no name for the code, only the number is shown. Otherwise the code and
      // the name are joined by a comma, as "%1, %2".
      const QString name = platform::crashName(facts.code);
      return QStringLiteral("программа разбора картинок аварийно завершилась на этом файле (сигнал %1)")
          .arg(name.isEmpty() ? QString::number(facts.code)
                              : QStringLiteral("%1, %2").arg(facts.code).arg(name));
    }
    case Failure::HelperFailed:
      // facts.code is the nonzero exit code that helperEnded passed when the helper wrote no
      // failure line.
      return QStringLiteral("программа разбора картинок завершилась с ошибкой (код %1)").arg(facts.code);
    case Failure::BadReply:
      return QStringLiteral("программа разбора картинок дала неверный ответ");
    case Failure::Cancelled:
      return QStringLiteral("загрузка прервана");
    case Failure::Refused:
      return QStringLiteral("программа разбора отказалась читать файл");
  }
  // Reached for Failure::None, which has no reason.
  return {};
}

// formatToken's token in upper case, so "jpeg" reads "JPEG".
QString typeName(PictureFormat format) { return QString::fromLatin1(formatToken(format)).toUpper(); }

QString reasonOf(Failure failure, const HelperRun& run) {
  // A refusal carries the helper's own words from its failure line in place of a reason from the
  // table.
  return failure == Failure::Refused ? run.words() : failureReason(failure, run.facts());
}

QString asSentence(const QString& reason) {
  // The empty check keeps front() from being called on an empty string.
  if (reason.isEmpty()) return reason;
  // Only the first character changes. "файл не найден" becomes "Файл не найден", and the rest
  // stays as it was.
  return reason.front().toUpper() + reason.mid(1);
}

QString svgFailure(Failure failure, const HelperRun& run) {
  // A cancelled SVG read gets the table's reason without the run's facts. Every other failure goes
  // through reasonOf, so a refusal keeps the helper's words.
  return failure == Failure::Cancelled ? failureReason(failure) : reasonOf(failure, run);
}

QString traceFailure(Failure failure, const HelperRun& run, const QString& type) {
  // A helper that decoded the file itself reports running out of memory as
  // a decode would; with a picture it was sent, only the trace can have.
  if (failure == Failure::NoMemory && !type.isEmpty()) {
    // A copy, so that the run's facts are left as they were.
    FailureFacts facts = run.facts();
    facts.type = type;
    return asSentence(failureReason(failure, facts));
  }
  // Reached with an empty type, or with a failure other than NoMemory. traceStopped's messages are
  // already sentences, so they skip asSentence.
  if (std::optional<QString> stopped = traceStopped(failure)) return *stopped;
  // The tracer's refusal is passed on as it came.
  if (failure == Failure::Refused) return run.words();
  FailureFacts facts = run.facts();
  // The type lets a decode failure in a trace-file run name the picture, as a Damaged reason with
  // "PNG" does.
  facts.type = type;
  return asSentence(failureReason(failure, facts));
}

QString noPictureToTrace() { return QStringLiteral("Картинки нет: обводить нечего"); }

QString pictureTooLargeToTrace(int largestSide) {
  // For example, 4096 gives "Картинка больше 4096 точек по стороне".
  return QStringLiteral("Картинка больше %1 точек по стороне").arg(largestSide);
}

QString textFailure(const QString& family, Failure failure, const HelperRun& run) {
  // The layout's own words, as the editor shows them.
  if (failure == Failure::Refused) return run.words();
  // A refusal is checked first, then cancelling; the three resource failures then share one
  // message that names the family.
  if (failure == Failure::Cancelled) return QStringLiteral("Построение текста прервано");
  if (failure == Failure::TimedOut || failure == Failure::OutputTooLarge || failure == Failure::NoMemory)
    return QStringLiteral("Текст шрифтом «%1» слишком сложный: программа разбора с ним не справилась")
        .arg(family);
  // Any other failure, such as HelperMissing, gets the family and the lower-case reason after a
  // colon.
  return QStringLiteral("Не могу написать текст шрифтом «%1»: %2").arg(family, failureReason(failure, run.facts()));
}

QString textBadReply(const QString& family) {
  // Used when the helper answered but its bytes did not read as a text reply. It takes the
  // BadReply reason with no facts.
  return QStringLiteral("Не могу написать текст шрифтом «%1»: %2")
      .arg(family, failureReason(Failure::BadReply));
}

QString pictureNotLoaded(const QString& path, const QString& reason) {
  // The two-argument arg() fills both places in one pass, so a "%1" inside the path is not
  // replaced again.
  return QStringLiteral("Не могу загрузить картинку\n%1\n%2").arg(path, reason);
}

}  // namespace laserpic::decoder
