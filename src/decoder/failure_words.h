// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every word the client says of a failed helper run. Two forms, kept apart:
// a reason says why, in lower case, and completes a sentence that names the
// file (failureReason, and what svgDrawing reports); a message is a sentence
// of its own, which a window shows as it is (a trace's, a text's, a picture
// that did not load).
#include <QString>

#include <optional>

#include "decoder/decoder_client.h"

namespace laserpic::decoder {

// The picture type as the reasons name it, "JPEG".
QString typeName(PictureFormat format);
// The helper's words for a refusal, or the reason for any other failure.
QString reasonOf(Failure failure, const HelperRun& run);
// A reason as a sentence of its own: its first letter in upper case.
QString asSentence(const QString& reason);

// Why an SVG document was not read (a reason).
QString svgFailure(Failure failure, const HelperRun& run);

// Why a trace failed, as a message. `type` names the picture type of a
// file the helper decoded itself; empty when the picture was sent to it.
QString traceFailure(Failure failure, const HelperRun& run, const QString& type = {});
// A trace refused before any helper ran: the picture is empty or larger
// than the helper takes.
QString noPictureToTrace();
QString pictureTooLargeToTrace(int largestSide);

// Why a text could not be laid out in an outline font, as a message.
QString textFailure(const QString& family, Failure failure, const HelperRun& run);
QString textBadReply(const QString& family);

// A background picture that did not load: the message with the file and
// the reason on lines of their own.
QString pictureNotLoaded(const QString& path, const QString& reason);

}  // namespace laserpic::decoder
